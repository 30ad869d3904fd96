# The program's version in one header for every part that states it (the
# About box, the version resource, pfitool), generated from MIRERO_VERSION
# and MIRERO_DATE of the top CMakeLists.txt. MIRERO_VERSION is <major>.<two-
# digit minor>, as the About box shows it, so "1.00" gives the FILEVERSION
# 1,0,0,0 and "1.10" 1,10,0,0. Targets link mirero_version and include
# "version.h".
if(NOT MIRERO_VERSION MATCHES "^([0-9]+)\\.([0-9][0-9])$")
  message(FATAL_ERROR "MIRERO_VERSION \"${MIRERO_VERSION}\" is not <major>.<two-digit minor>")
endif()
math(EXPR MIRERO_VERSION_MAJOR "${CMAKE_MATCH_1}")
math(EXPR MIRERO_VERSION_MINOR "${CMAKE_MATCH_2}")
set(MIRERO_VERSION_HEADER ${PROJECT_BINARY_DIR}/generated/version.h)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${MIRERO_VERSION_HEADER} @ONLY)
add_library(mirero_version INTERFACE)
target_include_directories(mirero_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
