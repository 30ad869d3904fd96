# Build conventions shared by every folder.
#
# The project is configured twice from the same sources:
#   MIRERO_WINDOWS  the 32-bit Windows tree (build/win), cross-compiled with
#                   mingw-w64; its tests run under Wine.
#   MIRERO_NATIVE   the host tree (build), which holds only the portable parts
#                   (reader, path and name helpers, image code) and runs their
#                   tests with AddressSanitizer and UndefinedBehaviorSanitizer.
include_guard(GLOBAL)
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  set(MIRERO_WINDOWS ON)
  set(MIRERO_NATIVE OFF)
else()
  set(MIRERO_WINDOWS OFF)
  set(MIRERO_NATIVE ON)
endif()

# Strict warnings, the code page of the literals, and (natively) sanitizers,
# for the project's own targets.
function(mirero_defaults target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-Wall -Wextra -Wpedantic -Wshadow -Wformat=2
      -Wcast-qual -Wundef -Werror>)
  # clang knows no execution character set but UTF-8; the fuzz build (clang)
  # holds only code without Japanese literals.
  if(NOT MIRERO_FUZZ)
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX,C>:-fexec-charset=CP932>)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # __FILE__ (and so every failure line of a test) names a source by its
  # path in the tree, tests/pieceif/PieceIfTest.cpp: the tree's own path
  # would reach the output converted to the literals' code page.
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=>)
  if(MIRERO_NATIVE AND MIRERO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  get_target_property(type ${target} TYPE)
  if(MIRERO_WINDOWS AND type STREQUAL "EXECUTABLE")
    mirero_place_runtime_dlls(${target})
  endif()
endfunction()

# A Windows program starts only where it finds the DLLs it imports (here
# pieceif.dll), so each build of `target` puts a copy of every DLL of the
# tree that it links, directly or not, beside it. A program that links none
# gets no command at all: copy_if_different with no file fails.
function(mirero_place_runtime_dlls target)
  set(dlls $<TARGET_RUNTIME_DLLS:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "$<$<BOOL:${dlls}>:${CMAKE_COMMAND};-E;copy_if_different;${dlls};$<TARGET_FILE_DIR:${target}>>"
    COMMAND_EXPAND_LISTS
    VERBATIM)
endfunction()

# mirero_add_test(NAME SOURCES ... [LIBS ...] [GUI])
#
# A GoogleTest executable whose cases become CTest tests named
# native.<NAME>.<case> or wine.<NAME>.<case>, labelled native or wine (so
# `ctest -L wine` selects them). Windows tests run through the
# Wine wrapper and begin with a check that the ANSI code page is 932 (see
# tests/support/WineMain.cpp). GUI tests share the one display and its
# keyboard state, so they never run side by side.
function(mirero_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  set(exe test_${name})
  add_executable(${exe} ${T_SOURCES})
  mirero_defaults(${exe})
  target_link_libraries(${exe} PRIVATE ${T_LIBS})
  if(MIRERO_WINDOWS)
    target_link_libraries(${exe} PRIVATE mirero_wine_main GTest::gtest)
    set(kind wine)
  else()
    target_link_libraries(${exe} PRIVATE GTest::gtest_main)
    set(kind native)
  endif()
  set(prefix "${kind}.${name}.")
  set(props TIMEOUT 600 LABELS ${kind})
  if(T_GUI)
    list(APPEND props RESOURCE_LOCK display)
  endif()
  # Every parameterised case has a name of its own, so the test list shows
  # that name alone, without the printed parameter.
  gtest_discover_tests(${exe}
    TEST_PREFIX "${prefix}"
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${exe}>
    PROPERTIES ${props})
endfunction()
