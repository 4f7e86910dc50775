# Generates the broker proc tables (client side) and the stand-in engines' proc names from
# engines/gen/tables/*.tsv at configure time; cmake runs again when a table changes.

set(PELAGON_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(GLOB _pelagon_tables CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engines/gen/tables/*.tsv)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${_pelagon_tables} ${PROJECT_SOURCE_DIR}/engines/gen/gen_tables.py)
execute_process(
  COMMAND ${PELAGON_PYTHON} ${PROJECT_SOURCE_DIR}/engines/gen/gen_tables.py
          ${PROJECT_SOURCE_DIR}/engines/gen/tables
          ${PELAGON_GENERATED_DIR}/engines/generated
          ${PELAGON_GENERATED_DIR}/broker
  RESULT_VARIABLE _pelagon_gen_result)
if(NOT _pelagon_gen_result EQUAL 0)
  message(FATAL_ERROR "engines/gen/gen_tables.py failed")
endif()
file(GLOB PELAGON_ENGINE_TABLE_SOURCES ${PELAGON_GENERATED_DIR}/engines/generated/*.cpp)
set(PELAGON_BROKER_NAME_SOURCES ${PELAGON_GENERATED_DIR}/broker/stand_in_names.cpp)
