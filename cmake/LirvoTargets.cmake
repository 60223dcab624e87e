include(GoogleTest)

# Helpers shared by the folders of this project.

# A Wine prefix of this build tree whose screen has `dpi` dots per inch (LogPixels), set up
# by the same script as the main prefix, beside it (wineprefix-dpi<dpi>). Sets `out_runner`
# to the script that runs a program in it, as wine-run.sh does in the main prefix.
function(lirvo_wine_dpi_prefix dpi out_runner)
  set(LIRVO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-dpi${dpi})
  set(LIRVO_WINE_DPI ${dpi})
  set(LIRVO_WINE_PREFIX_INIT ${CMAKE_BINARY_DIR}/wine-prefix-init-dpi${dpi}.sh)
  set(runner ${CMAKE_BINARY_DIR}/wine-run-dpi${dpi}.sh)
  foreach(pair "wine-prefix-init.sh.in|${LIRVO_WINE_PREFIX_INIT}" "wine-run.sh.in|${runner}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 template)
    list(GET pair 1 script)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/${template} ${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                    WORLD_EXECUTE)
  endforeach()
  set(${out_runner} ${runner} PARENT_SCOPE)
endfunction()

# A GoogleTest program for the Windows target, run by CTest through Wine.
# lirvo_add_test(NAME name SOURCES ... LIBS ... [DEPENDS targets...] [LOCK resource] [RUNNER script])
# Cases of one program never overlap; programs that share a LOCK never overlap either.
# RUNNER: another Wine runner than the main prefix's (lirvo_wine_dpi_prefix).
function(lirvo_add_test)
  cmake_parse_arguments(T "" "NAME;LOCK;RUNNER" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT T_LOCK)
    set(T_LOCK ${T_NAME})
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lirvo_testsupport GTest::gtest_main lirvo_build_options)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LIRVO_TEST_DIR})
  if(T_RUNNER)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${T_RUNNER})
  endif()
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
