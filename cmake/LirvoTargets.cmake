# Helpers shared by the folders of this project.

# A GoogleTest program for the Windows target, run by CTest through Wine.
# lirvo_add_test(NAME name SOURCES ... LIBS ... [DEPENDS targets...])
function(lirvo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lirvo_testsupport GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LIRVO_TEST_DIR}
                                             LINK_OPTIONS "${LIRVO_STATIC_LINK_OPTIONS}")
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
endfunction()

# A small helper program that tests start as a child process.
function(lirvo_add_test_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LIRVO_TEST_DIR})
endfunction()
