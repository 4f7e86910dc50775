# pelagon_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2])
# One GoogleTest executable; its cases are registered with CTest one by one.
# Label "e2e" marks tests that run external programs (decoders, the tessary command), "player"
# those that need the browser and the player too, the only ones the sanitizer tree skips.
find_package(GTest REQUIRED)
include(GoogleTest)

function(pelagon_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS "${labels}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# pelagon_add_test_folder(PREFIX LIBS lib1 lib2)
# Every *_test.cpp of the calling folder goes into PREFIX_tests (label unit); every
# *_e2e_test.cpp into PREFIX_e2e_tests (label e2e), except the *player_e2e_test.cpp that need
# the browser and the player, which go into PREFIX_player_tests (label player; the discovered
# tests take one label only). New test files join on the next configure.
function(pelagon_add_test_folder prefix)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB_RECURSE e2e CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_e2e_test.cpp)
  file(GLOB_RECURSE player CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*player_e2e_test.cpp)
  file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  set(unit ${all})
  if(e2e)
    list(REMOVE_ITEM unit ${e2e})
  endif()
  if(player)
    list(REMOVE_ITEM e2e ${player})
  endif()
  if(unit)
    pelagon_add_test(${prefix}_tests SOURCES ${unit} ${helpers} LIBS ${T_LIBS})
  endif()
  if(e2e)
    pelagon_add_test(${prefix}_e2e_tests SOURCES ${e2e} ${helpers} LIBS ${T_LIBS} LABELS e2e)
  endif()
  if(player)
    pelagon_add_test(${prefix}_player_tests SOURCES ${player} ${helpers} LIBS ${T_LIBS} LABELS player)
  endif()
endfunction()
