# The PostgreSQL server of the test run (tests/support/pg_server.sh): started
# by a fixture before the first test that needs it, stopped after the last one.
find_program(DOCKEL_PG_CTL pg_ctl PATHS /usr/lib/postgresql/15/bin NO_DEFAULT_PATH)
set(DOCKEL_TEST_PG_DIR ${PROJECT_BINARY_DIR}/tests/pg)
if(DOCKEL_PG_CTL)
  get_filename_component(_dockel_pg_bin ${DOCKEL_PG_CTL} DIRECTORY)
  add_test(NAME pg_server_start
    COMMAND ${PROJECT_SOURCE_DIR}/tests/support/pg_server.sh start ${DOCKEL_TEST_PG_DIR})
  add_test(NAME pg_server_stop
    COMMAND ${PROJECT_SOURCE_DIR}/tests/support/pg_server.sh stop ${DOCKEL_TEST_PG_DIR})
  set_tests_properties(pg_server_start PROPERTIES FIXTURES_SETUP dockel_pg TIMEOUT 120
    ENVIRONMENT "DOCKEL_PG_BIN=${_dockel_pg_bin}")
  set_tests_properties(pg_server_stop PROPERTIES FIXTURES_CLEANUP dockel_pg TIMEOUT 120
    ENVIRONMENT "DOCKEL_PG_BIN=${_dockel_pg_bin}")
else()
  message(WARNING "PostgreSQL 15 (pg_ctl) not found: the tests run on SQLite only")
endif()

# dockel_add_test(name SOURCES ... LIBS ... [TIMEOUT seconds] [LABELS ...]
#                 [BOTH_ENGINES | POSTGRES_ONLY])
# One Qt Test executable, registered with CTest, run on the offscreen platform.
# BOTH_ENGINES registers it a second time as name_pg, against the test run's
# PostgreSQL server; POSTGRES_ONLY only so.
function(dockel_add_test name)
  cmake_parse_arguments(ARG "BOTH_ENGINES;POSTGRES_ONLY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE dockel_settings dockel_test_support Qt6::Test ${ARG_LIBS})
  set(_env "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
  set(_labels ${ARG_LABELS})
  if(ARG_BOTH_ENGINES)
    list(APPEND _labels sqlite)
  endif()
  if(NOT ARG_POSTGRES_ONLY)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      LABELS "${_labels}"
      ENVIRONMENT "${_env}")
  endif()
  if((ARG_BOTH_ENGINES OR ARG_POSTGRES_ONLY) AND DOCKEL_PG_CTL)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      LABELS "${ARG_LABELS};postgres"
      FIXTURES_REQUIRED dockel_pg
      ENVIRONMENT "${_env};DOCKEL_TEST_PG_DIR=${DOCKEL_TEST_PG_DIR}")
  endif()
endfunction()
