# Cross-builds for 64-bit Windows with Debian's MinGW-w64, POSIX thread model
# (std::thread and friends through winpthreads), and runs what it builds
# under Wine: ctest and gtest_discover_tests go through scripts/wine-run.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The static libraries built for it (libspng) are looked for in
# build-win-deps/prefix, where scripts/build-windows-deps installs them;
# PIXSHIFT_WINDOWS_DEPS_PREFIX (a cache entry or an environment variable)
# names another prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

if(NOT PIXSHIFT_WINDOWS_DEPS_PREFIX)
  if(DEFINED ENV{PIXSHIFT_WINDOWS_DEPS_PREFIX})
    set(PIXSHIFT_WINDOWS_DEPS_PREFIX "$ENV{PIXSHIFT_WINDOWS_DEPS_PREFIX}")
  else()
    get_filename_component(PIXSHIFT_WINDOWS_DEPS_PREFIX
      "${CMAKE_CURRENT_LIST_DIR}/../build-win-deps/prefix" ABSOLUTE)
  endif()
endif()
set(PIXSHIFT_WINDOWS_DEPS_PREFIX "${PIXSHIFT_WINDOWS_DEPS_PREFIX}" CACHE PATH
  "Prefix holding the libraries cross-built for Windows")
# try_compile projects read this file again: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PIXSHIFT_WINDOWS_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} "${PIXSHIFT_WINDOWS_DEPS_PREFIX}")
# Programs are the build machine's; headers, libraries and packages only
# ever the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run" ABSOLUTE)
