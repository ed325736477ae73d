# ===========================================================================
# Install and package: the program, its manual page, a Debian package.
# ===========================================================================

include(GNUInstallDirs)

# ---------------------------------------------------------------------------
# C++ runtime linked into the program
# ---------------------------------------------------------------------------
# With libstdc++ and libgcc linked in, the dynamic loader has far fewer
# symbols to look up at start-up, which is most of a run's work, and the
# program runs on systems whose C++ runtime is older than the build's.
# On by default for a release build; packagers who want the shared runtime
# turn it off. GNU and Clang drivers on ELF systems only: Windows builds and
# macOS link their runtime their own way.
set(telequiz_runtime_statico_possibile OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32 AND NOT APPLE)
  set(telequiz_runtime_statico_possibile ON)
endif()
string(TOUPPER "${CMAKE_BUILD_TYPE}" telequiz_tipo)
set(telequiz_runtime_statico_predefinito OFF)
if(telequiz_runtime_statico_possibile AND telequiz_tipo STREQUAL "RELEASE")
  set(telequiz_runtime_statico_predefinito ON)
endif()
option(TELEQUIZ_STATIC_RUNTIME
  "Link libstdc++ and libgcc statically into telequiz (GNU/Clang, not Windows)"
  ${telequiz_runtime_statico_predefinito})
if(TELEQUIZ_STATIC_RUNTIME)
  if(telequiz_runtime_statico_possibile)
    target_link_options(telequiz PRIVATE -static-libstdc++ -static-libgcc)
  else()
    message(WARNING "TELEQUIZ_STATIC_RUNTIME needs a GNU or Clang driver on a "
                    "system other than Windows and macOS; ignored")
  endif()
endif()

# ---------------------------------------------------------------------------
# Install
# ---------------------------------------------------------------------------
install(TARGETS telequiz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Section 6, games, like the other console games.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/telequiz.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# ---------------------------------------------------------------------------
# Debian package (cpack in the build folder)
# ---------------------------------------------------------------------------
set(TELEQUIZ_MAINTAINER "telequiz maintainers <telequiz@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telequiz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TELEQUIZ_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trivia quiz about television series, in Italian")
set(CPACK_PACKAGE_DESCRIPTION [[
A one-player quiz for the text console: 33 multiple-choice questions
about television series (telefilm), asked in Italian, scored out of 100
and shown in a framed result box with a verdict. Replies are typed as
numbers and can be piped in.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

# The shared libraries the program needs, as dpkg-shlibdeps finds them;
# without it the C library is all a build with the static runtime needs.
find_program(TELEQUIZ_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TELEQUIZ_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(TELEQUIZ_STATIC_RUNTIME)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

# Manual pages in a Debian package are gzip-compressed; the plain page stays
# what cmake --install puts in place.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/man_gz.cmake)

include(CPack)
