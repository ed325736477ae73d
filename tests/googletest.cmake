# GoogleTest compiled here from its sources (Debian package googletest),
# with the build's own compiler and C++ library. A cross-build has no
# GoogleTest of its target to find, and a libgtest built against another
# C++ library (libstdc++) cannot link with code built against libc++.
# Gives the target find_package(GTest) gives, GTest::gtest_main, and sets
# GTest_FOUND; where the sources are missing GTest_FOUND is false.
set(GOOGLETEST_SORGENTI /usr/src/googletest/googletest CACHE PATH
    "GoogleTest's sources (Debian package googletest)")
if(NOT EXISTS ${GOOGLETEST_SORGENTI}/src/gtest-all.cc)
  message(STATUS "No GoogleTest sources at ${GOOGLETEST_SORGENTI} (Debian: googletest)")
  set(GTest_FOUND FALSE)
  return()
endif()

find_package(Threads REQUIRED)
add_library(gtest_sorgenti STATIC
  ${GOOGLETEST_SORGENTI}/src/gtest-all.cc
  ${GOOGLETEST_SORGENTI}/src/gtest_main.cc)
target_include_directories(gtest_sorgenti PRIVATE ${GOOGLETEST_SORGENTI})
target_include_directories(gtest_sorgenti SYSTEM PUBLIC ${GOOGLETEST_SORGENTI}/include)
# Not our code: its warnings are not ours to mend.
target_compile_options(gtest_sorgenti PRIVATE -w)
target_link_libraries(gtest_sorgenti PUBLIC Threads::Threads)
add_library(GTest::gtest_main ALIAS gtest_sorgenti)
set(GTest_FOUND TRUE)
