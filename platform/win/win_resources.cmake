# win_embed_resources(TARGET RESOURCE <type> <name-or-#id> <language> <file> [RESOURCE ...])
# Embeds files into a module as its resource directory (platform/win/resources.h). A name that
# starts with "#" is a number (#16000). The files are read at build time, so editing one
# rebuilds the module.


function(win_embed_resources target)
  set(WIN_EMBED_SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_resources_script.cmake)
  set(spec "")
  set(files "")
  set(args ${ARGN})
  list(LENGTH args n)
  set(i 0)
  while(i LESS n)
    list(GET args ${i} word)
    if(NOT word STREQUAL "RESOURCE")
      message(FATAL_ERROR "win_embed_resources: expected RESOURCE, found ${word}")
    endif()
    math(EXPR t "${i} + 1")
    math(EXPR nm "${i} + 2")
    math(EXPR lang "${i} + 3")
    math(EXPR f "${i} + 4")
    list(GET args ${t} type)
    list(GET args ${nm} name)
    list(GET args ${lang} language)
    list(GET args ${f} file)
    get_filename_component(file ${file} ABSOLUTE)
    string(APPEND spec "${type}|${name}|${language}|${file}^")
    list(APPEND files ${file})
    math(EXPR i "${i} + 5")
  endwhile()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} "-DSPEC=${spec}" -DOUT=${out} -P ${WIN_EMBED_SCRIPT}
    DEPENDS ${files} ${WIN_EMBED_SCRIPT}
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
