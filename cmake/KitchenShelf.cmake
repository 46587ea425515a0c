# ks_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [PGSERVER])
#
# Registers one GoogleTest executable with ctest. GUI tests get a
# QApplication (offscreen); the others a QCoreApplication. PGSERVER tests
# run while the throwaway PostgreSQL server of the test run is up
# (testsupport/CMakeLists.txt); KS_PGTEST_STATE names its state file.
set(KS_PGTEST_STATE "${CMAKE_BINARY_DIR}/pgtestserver.state")
function(ks_add_test name)
  cmake_parse_arguments(ARG "GUI;PGSERVER" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ks_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE ks_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    KS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KS_PROGRAM_DIR="${KS_PROGRAM_DIR}"
    KS_PGTEST_STATE="${KS_PGTEST_STATE}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 600)
  if(ARG_PGSERVER)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED pgserver)
  endif()
endfunction()

# ks_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(ks_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
