include(GoogleTest)

# Helpers shared by the folders of this project.

# A GoogleTest program for the Windows target, run by CTest through Wine.
# lirvo_add_test(NAME name SOURCES ... LIBS ... [DEPENDS targets...] [LOCK resource])
# Cases of one program never overlap; programs that share a LOCK never overlap either.
function(lirvo_add_test)
  cmake_parse_arguments(T "" "NAME;LOCK" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT T_LOCK)
    set(T_LOCK ${T_NAME})
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lirvo_testsupport GTest::gtest_main lirvo_build_options)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LIRVO_TEST_DIR})
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  # Each test case is a CTest test of its own, run through Wine with its own timeout. The
  # cases of one program share the prefix's registry and files, so they never overlap.
  gtest_discover_tests(${T_NAME} EXTRA_ARGS --gtest_color=no DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300 RESOURCE_LOCK ${T_LOCK})
endfunction()

# A small helper program that tests start as a child process.
function(lirvo_add_test_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE lirvo_program_options)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LIRVO_TEST_DIR})
endfunction()
