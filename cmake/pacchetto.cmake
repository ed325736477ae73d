# ===========================================================================
# Install: the program and its manual page; on Windows, the archive.
# ===========================================================================
# The C++ runtime is linked as the platform does it: shared on Linux and
# macOS, where the system keeps it up to date; linked in on Windows (see
# cmake/mingw-w64.cmake), which has none of its own to rely on.

include(GNUInstallDirs)

if(NOT WIN32)
  # CMAKE_INSTALL_BINDIR is bin unless set; the Debian package sets it to
  # games, where Debian puts games.
  install(TARGETS telequiz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Section 6, games, like the other console games.
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/telequiz.6
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  # -------------------------------------------------------------------------
  # Windows archive: cpack -G ZIP in the build folder gives
  # telequiz-VERSION-win64.zip with the program, the licence and a short
  # text in Italian on how to start it. They stand at the top of the archive,
  # so that "Extract all" puts them in one folder named like the archive.
  # The texts get Windows line ends.
  # -------------------------------------------------------------------------
  install(TARGETS telequiz RUNTIME DESTINATION .)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/LICENSE LICENSE.txt
                 @ONLY NEWLINE_STYLE WIN32)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/doc/LEGGIMI.txt LEGGIMI.txt
                 @ONLY NEWLINE_STYLE WIN32)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
                ${CMAKE_CURRENT_BINARY_DIR}/LEGGIMI.txt
          DESTINATION .)

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME telequiz)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME telequiz-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
