# The header of the version resource (res/version.h.in) from the project's
# version: MIRERO_VERSION is <major>.<two-digit minor>, as the About box
# shows it, so "1.00" gives the FILEVERSION 1,0,0,0 and "1.10" 1,10,0,0.
if(NOT MIRERO_VERSION MATCHES "^([0-9]+)\\.([0-9][0-9])$")
  message(FATAL_ERROR "MIRERO_VERSION \"${MIRERO_VERSION}\" is not <major>.<two-digit minor>")
endif()
math(EXPR MIRERO_VERSION_MAJOR "${CMAKE_MATCH_1}")
math(EXPR MIRERO_VERSION_MINOR "${CMAKE_MATCH_2}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_CURRENT_BINARY_DIR}/res/version.h @ONLY)
# For version.rc alone: mirero.rc is compiled as it is without this resource.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/version.rc APPEND PROPERTY INCLUDE_DIRECTORIES
  ${CMAKE_CURRENT_BINARY_DIR}/res)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/version.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_CURRENT_BINARY_DIR}/res/version.h)
