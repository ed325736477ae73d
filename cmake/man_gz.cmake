# Run by cpack once the files are staged: compresses the manual page in the
# staging folder, as Debian packages carry their manual pages.
# gzip -n leaves the name and time out of the header, so the same page
# always gives the same bytes.
file(GLOB_RECURSE pagine "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/telequiz.6")
if(NOT pagine)
  message(FATAL_ERROR "telequiz.6 not found under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
find_program(GZIP gzip)
foreach(pagina IN LISTS pagine)
  if(GZIP)
    execute_process(COMMAND ${GZIP} -9nf "${pagina}" RESULT_VARIABLE esito)
    if(NOT esito EQUAL 0)
      message(FATAL_ERROR "gzip ${pagina}: ${esito}")
    endif()
  else()
    file(ARCHIVE_CREATE OUTPUT "${pagina}.gz" PATHS "${pagina}"
         FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
    file(REMOVE "${pagina}")
  endif()
endforeach()
