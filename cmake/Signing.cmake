# Authenticode signing with osslsigncode, switched on by naming a PKCS#12 file:
#
#   cmake --preset windows -DLIRVO_SIGN_PKCS12=/path/key.p12 \
#         [-DLIRVO_SIGN_PASSWORD_FILE=/path/pass.txt] [-DLIRVO_SIGN_TIMESTAMP_URL=http://tsa.example/]
#
# Without a password file the password comes from the environment variable
# LIRVO_SIGN_PASSWORD at build time (so it is never written into the build files); with
# neither the key is read without one. The engine and the product stand-ins are signed
# right after they are linked, before the payload packs them; the wizard right after it
# is linked, when its resources (the payload among them) are final.
set(LIRVO_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file (.p12/.pfx) to sign the shipped programs with; empty: no signing")
set(LIRVO_SIGN_PASSWORD_FILE "" CACHE FILEPATH
    "File holding the PKCS#12 password; empty: the LIRVO_SIGN_PASSWORD environment variable at build time")
set(LIRVO_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server for the signatures; empty: no time stamp")

if(LIRVO_SIGN_PKCS12)
  if(NOT EXISTS "${LIRVO_SIGN_PKCS12}")
    message(FATAL_ERROR "LIRVO_SIGN_PKCS12 names a file that does not exist: ${LIRVO_SIGN_PKCS12}")
  endif()
  if(LIRVO_SIGN_PASSWORD_FILE AND NOT EXISTS "${LIRVO_SIGN_PASSWORD_FILE}")
    message(FATAL_ERROR "LIRVO_SIGN_PASSWORD_FILE names a file that does not exist: ${LIRVO_SIGN_PASSWORD_FILE}")
  endif()
  find_program(LIRVO_OSSLSIGNCODE osslsigncode NO_CMAKE_FIND_ROOT_PATH)
  if(NOT LIRVO_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (Debian package osslsigncode; scripts/deps.sh installs it)")
  endif()
  message(STATUS "Signing with ${LIRVO_SIGN_PKCS12}")
endif()

set(LIRVO_SIGN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/sign-file.cmake)

# Signs the target's file in place right after it is built; nothing when signing is off.
function(lirvo_sign_target target description)
  if(NOT LIRVO_SIGN_PKCS12)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -DTOOL=${LIRVO_OSSLSIGNCODE} -DFILE=$<TARGET_FILE:${target}>
            -DPKCS12=${LIRVO_SIGN_PKCS12} -DPASSWORD_FILE=${LIRVO_SIGN_PASSWORD_FILE}
            -DTIMESTAMP_URL=${LIRVO_SIGN_TIMESTAMP_URL} -DDESCRIPTION=${description}
            -P ${LIRVO_SIGN_SCRIPT}
    COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
