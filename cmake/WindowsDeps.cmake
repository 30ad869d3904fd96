# Libraries of the Windows tree: zlib from Debian's mingw-w64 package,
# minizip built from Debian's zlib sources, GoogleTest from /usr/src.
set(MIRERO_DEPS_DIR ${CMAKE_BINARY_DIR}/deps CACHE PATH "Cache of fetched dependency sources")

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

set(MINIZIP_SRC ${MIRERO_DEPS_DIR}/minizip)
if(NOT EXISTS ${MINIZIP_SRC}/zip.c)
  message(STATUS "Fetching minizip from Debian's zlib source package")
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/fetch-minizip.sh ${MINIZIP_SRC}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not fetch the minizip sources")
  endif()
endif()
add_library(minizip STATIC
  ${MINIZIP_SRC}/zip.c ${MINIZIP_SRC}/unzip.c ${MINIZIP_SRC}/ioapi.c)
target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_SRC})
target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT)
target_compile_options(minizip PRIVATE -w)
target_link_libraries(minizip PUBLIC ZLIB::ZLIB)

set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Every Windows program runs through this wrapper: a private Wine prefix in
# the build tree, code page 932, and a virtual display when there is none.
set(MIRERO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${PROJECT_SOURCE_DIR}/scripts/wine-run.sh.in
  ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
