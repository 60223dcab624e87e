# Writes dist/SHA256SUMS, the zip of dist/package and dist/winget/ (see CMakeLists.txt).
# Every output depends only on the files' bytes and SOURCE_DATE: no build time, no folder names.
cmake_minimum_required(VERSION 3.25)
set(package "${DIST}/package")
set(installer "${DIST}/AILirvoSetup.exe")

# The zip: members in name order, each with the source time, no owner or access times
# (release/make_zip.py), so that it depends on nothing but the files.
execute_process(COMMAND "${PYTHON}" "${MAKE_ZIP}" "${package}" "${ZIP}" "${SOURCE_EPOCH}"
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Could not zip ${package}: ${error}")
endif()

# Checksums in the form sha256sum -c reads.
file(SHA256 "${installer}" installer_sha256)
file(SHA256 "${ZIP}" zip_sha256)
get_filename_component(zip_name "${ZIP}" NAME)
set(lines "${installer_sha256}  AILirvoSetup.exe\n${zip_sha256}  ${zip_name}\n")
file(WRITE "${SUMS}" "${lines}")

# The version the installed viewer reports (DisplayVersion of the uninstall entry): the
# first three parts of lirvo.exe's fixed file version, as the engine writes it.
file(READ "${package}/lirvo.exe" exe HEX)
set(display_version "")
set(from 0)
while(1)
  string(SUBSTRING "${exe}" ${from} -1 rest)
  string(FIND "${rest}" "bd04effe" at)
  if(at EQUAL -1)
    break()
  endif()
  math(EXPR at "${from} + ${at}")
  math(EXPR odd "${at} % 2")
  math(EXPR struct_at "${at} + 8")
  string(SUBSTRING "${exe}" ${struct_at} 8 struct_version)
  # A whole byte apart and followed by the structure version 1.0: not code that looks alike.
  if(odd EQUAL 0 AND struct_version STREQUAL "00000100")
    # VS_FIXEDFILEINFO: signature, struct version, file version MS, file version LS.
    math(EXPR ms_at "${at} + 16")
    string(SUBSTRING "${exe}" ${ms_at} 16 words)
    set(parts "")
    foreach(pos 4 0 12)
      string(SUBSTRING "${words}" ${pos} 4 le)
      string(SUBSTRING "${le}" 2 2 hi)
      string(SUBSTRING "${le}" 0 2 lo)
      math(EXPR value "0x${hi}${lo}")
      list(APPEND parts ${value})
    endforeach()
    list(JOIN parts "." display_version)
    break()
  endif()
  math(EXPR from "${at} + 1")
endwhile()
unset(exe)
if(NOT display_version)
  message(FATAL_ERROR "${package}/lirvo.exe has no version resource")
endif()

# The manifest.
string(TOUPPER "${installer_sha256}" INSTALLER_SHA256)
set(PACKAGE_VERSION "${VERSION}")
set(DISPLAY_VERSION "${display_version}")
set(RELEASE_DATE "${SOURCE_DAY}")
file(MAKE_DIRECTORY "${WINGET_DIR}")
configure_file("${TEMPLATES}/version.yaml.in" "${WINGET_DIR}/${WINGET_ID}.yaml" @ONLY)
configure_file("${TEMPLATES}/installer.yaml.in" "${WINGET_DIR}/${WINGET_ID}.installer.yaml" @ONLY)
configure_file("${TEMPLATES}/locale.yaml.in" "${WINGET_DIR}/${WINGET_ID}.locale.zh-CN.yaml" @ONLY)
