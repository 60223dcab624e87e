# Delay-loaded system DLLs.
#
# The shipped programs lie in a download folder beside anyone's files. The loader resolves
# a program's import table, and the imports of every DLL it names, before the first line of
# wWinMain/wmain runs, so SetDefaultDllDirectories cannot keep a DLL planted beside the
# program out of those (under Wine, shell32's own shcore.dll is one). ld has no option for
# the PE's DependentLoadFlags, so the programs import only kernel32, advapi32, msvcrt and
# ntdll directly; every other system DLL is delay-loaded: its first call loads it with
# LoadLibrary, after SetDefaultDllDirectories, from the system folder. That includes user32
# and gdi32: a run that shows no window (the engine's default-root query, a silent install)
# does not pay for loading them, which under Wine is half of a process start.
#
# A delay import library is made here for each such DLL from MinGW's own import library
# (every function it names) with dlltool --output-delaylib, under the DLL's usual library
# name in a folder of its own. lirvo_delay_load() puts that folder first on a program's
# library search path, so "-lshell32" from any library the program links, and the
# compiler driver's own default libraries, resolve to the delay import library. MinGW's
# libmingwex provides the delay-load helper __delayLoadHelper2.

set(LIRVO_DELAY_LOADED_DLLS user32 gdi32 shell32 ole32 oleaut32 shlwapi comdlg32 userenv)
set(LIRVO_DELAY_LIB_DIR ${CMAKE_BINARY_DIR}/delayload)

find_program(LIRVO_DLLTOOL NAMES ${LIRVO_MINGW_PREFIX}-dlltool REQUIRED)
find_program(LIRVO_NM NAMES ${LIRVO_MINGW_PREFIX}-nm REQUIRED)

function(lirvo_make_delay_lib dll)
  set(out ${LIRVO_DELAY_LIB_DIR}/lib${dll}.a)
  find_library(LIRVO_IMPORT_LIB_${dll} NAMES lib${dll}.a REQUIRED NO_CACHE)
  set(import_lib ${LIRVO_IMPORT_LIB_${dll}})
  if(EXISTS ${out} AND NOT ${import_lib} IS_NEWER_THAN ${out})
    return()
  endif()
  # The functions of the import library: each has a thunk symbol of type T (data exports
  # have only their __imp_ pointer and cannot be delay-loaded).
  execute_process(COMMAND ${LIRVO_NM} ${import_lib} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${LIRVO_NM} ${import_lib} failed")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z0-9_@?$]+" thunks "${symbols}")
  set(names "")
  foreach(line IN LISTS thunks)
    string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${line}")
    if(NOT name MATCHES "^_")
      list(APPEND names ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  if(NOT names)
    message(FATAL_ERROR "no functions found in ${import_lib}")
  endif()
  list(JOIN names "\n" body)
  file(MAKE_DIRECTORY ${LIRVO_DELAY_LIB_DIR})
  file(WRITE ${LIRVO_DELAY_LIB_DIR}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${body}\n")
  # Relative names: dlltool names its symbols after the output path, which must not carry
  # the build folder.
  execute_process(COMMAND ${LIRVO_DLLTOOL} --input-def ${dll}.def --dllname ${dll}.dll --output-delaylib lib${dll}.a
                  WORKING_DIRECTORY ${LIRVO_DELAY_LIB_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${LIRVO_DLLTOOL} could not make the delay import library of ${dll}.dll")
  endif()
endfunction()

foreach(dll IN LISTS LIRVO_DELAY_LOADED_DLLS)
  lirvo_make_delay_lib(${dll})
endforeach()

# ld of this toolchain leaves the PE header's delay-import directory empty; a step after
# each link fills it in (cmake/pe_delay_directory.cpp), built with the build machine's compiler.
set(LIRVO_PE_DELAY_DIRECTORY ${CMAKE_BINARY_DIR}/cmake/pe_delay_directory)
add_custom_command(OUTPUT ${LIRVO_PE_DELAY_DIRECTORY}
  COMMAND ${LIRVO_HOST_CXX} -std=c++17 -O2 -Wall -o ${LIRVO_PE_DELAY_DIRECTORY}
          ${PROJECT_SOURCE_DIR}/cmake/pe_delay_directory.cpp
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/pe_delay_directory.cpp
  COMMENT "Building the delay-import directory step for the build machine"
  VERBATIM)
add_custom_target(lirvo_pe_delay_directory DEPENDS ${LIRVO_PE_DELAY_DIRECTORY})

# Makes target delay-load every DLL of LIRVO_DELAY_LOADED_DLLS and name them in its
# delay-import directory. Call it before anything else that runs after the link (signing).
function(lirvo_delay_load target)
  target_link_directories(${target} BEFORE PRIVATE ${LIRVO_DELAY_LIB_DIR})
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/delay_import_end.cpp)
  add_dependencies(${target} lirvo_pe_delay_directory)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${LIRVO_PE_DELAY_DIRECTORY} $<TARGET_FILE:${target}>
    COMMENT "Recording the delay-loaded DLLs of $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
