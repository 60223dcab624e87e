# Copies the packager's viewer files into the stage folder.
# cmake -DFROM=<folder> -DTO=<stage folder> -DFILES=<a;b;...> -P CopyProduct.cmake
set(missing "")
foreach(f IN LISTS FILES)
  if(NOT EXISTS "${FROM}/${f}" OR IS_DIRECTORY "${FROM}/${f}")
    list(APPEND missing "${f}")
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " names)
  message(FATAL_ERROR "LIRVO_PRODUCT_DIR (${FROM}) lacks: ${names}. "
                      "The folder must hold lirvo.exe, lirvothumb.dll, 使用说明.txt and 使用说明.html; "
                      "leave LIRVO_PRODUCT_DIR empty to build the stand-ins instead.")
endif()
file(MAKE_DIRECTORY "${TO}")
foreach(f IN LISTS FILES)
  file(COPY_FILE "${FROM}/${f}" "${TO}/${f}" ONLY_IF_DIFFERENT)
endforeach()
