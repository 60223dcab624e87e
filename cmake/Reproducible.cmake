# Reproducible builds: the same sources give the same bytes, whatever folder they are
# built in and whenever.
#
# - No time stamp in the PE headers of anything linked here (ld writes 0).
# - Source and build folders are mapped to fixed names in everything the compiler
#   records (assert texts, __FILE__, debug info before stripping).
# - SOURCE_DATE_EPOCH: taken from the environment, else from the last commit, else a fixed
#   value; handed to the compilers (for __DATE__/__TIME__) and used as the time of every
#   file in the release zip.
# - Archives are written in deterministic mode; the payload and the zip list their
#   members in a fixed order.

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(LIRVO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(LIRVO_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE LIRVO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE git_result)
    if(NOT git_result EQUAL 0)
      set(LIRVO_SOURCE_DATE_EPOCH "")
    endif()
  endif()
  if(NOT LIRVO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # No history (an exported tree): 1980-01-01, the earliest time a zip can hold.
    set(LIRVO_SOURCE_DATE_EPOCH 315532800)
  endif()
endif()
if(NOT LIRVO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970: '${LIRVO_SOURCE_DATE_EPOCH}'")
endif()
# The same instant as text (UTC), for tools that take a date rather than seconds.
set(lirvo_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${LIRVO_SOURCE_DATE_EPOCH})
string(TIMESTAMP LIRVO_SOURCE_DATE "%Y-%m-%d %H:%M:%S" UTC)
string(TIMESTAMP LIRVO_SOURCE_DAY "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${lirvo_saved_epoch}")
message(STATUS "SOURCE_DATE_EPOCH=${LIRVO_SOURCE_DATE_EPOCH} (${LIRVO_SOURCE_DATE} UTC)")

# Folder names never reach the outputs.
add_compile_options(
  $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>
  $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>)
# No link time in the PE header (and so none in the checksum either).
add_link_options(-Wl,--no-insert-timestamp)

# The compilers see the fixed time (GCC reads it for __DATE__ and __TIME__).
foreach(lang C CXX)
  if(NOT CMAKE_${lang}_COMPILER_LAUNCHER)
    set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${LIRVO_SOURCE_DATE_EPOCH})
  endif()
endforeach()

# Static libraries without member times, owners or modes.
set(CMAKE_C_ARCHIVE_CREATE   "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_APPEND   "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_FINISH   "<CMAKE_RANLIB> -D <TARGET>")
set(CMAKE_CXX_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
