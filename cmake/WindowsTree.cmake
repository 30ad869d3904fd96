# The native tree builds the Windows tree beside it (build/win) and takes its
# tests into the same CTest run, so one `ctest` runs the native tests
# directly and the Windows tests through Wine.
include(ExternalProject)

set(MIRERO_WIN_DIR ${CMAKE_BINARY_DIR}/win)
ExternalProject_Add(windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${MIRERO_WIN_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/i686-w64-mingw32.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DMIRERO_DEPS_DIR=${CMAKE_BINARY_DIR}/deps
    -G ${CMAKE_GENERATOR}
  BUILD_ALWAYS ON
  # windows-configure: the Windows tree configured, nothing built yet.
  STEP_TARGETS configure
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.cmake
  "subdirs(\"${MIRERO_WIN_DIR}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
  ${CMAKE_BINARY_DIR}/windows-tests.cmake)
