# Cross toolchain of the release: the toolchain of i686-w64-mingw32.cmake
# with the same compiler's win32 thread model (Debian's
# g++-mingw-w64-i686-win32).
#
# The posix model links its threading library (winpthreads) into every
# program, and that library imports GetTickCount64, which Windows XP lacks:
# a program built with it does not start there. The program and the device
# library use no C++ threads, so the win32 model loses nothing, and what the
# release holds starts on Windows XP SP3 and later. (The tests use
# std::thread, which this compiler's win32 model does not have: the test
# build keeps the posix model.)
include(${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32.cmake)

set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
