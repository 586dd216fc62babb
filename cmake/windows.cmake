# SPDX-License-Identifier: MIT
# The Windows build (cross-built with mingw-w64, see cmake/mingw-w64-x86_64.cmake):
# the command-line program and the tests that need no Qt and no decoding
# library but zlib. The same sources and the same component libraries as on
# Linux (cmake/components.cmake), with the Windows platform layer in place of
# the POSIX one; what Windows lacks here is the desktop and the decoders of
# all but gzip files and UTF-16 text.

set(VELNOR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)
if(VELNOR_WERROR)
  list(APPEND VELNOR_WARNINGS -Werror)
endif()
find_package(Threads REQUIRED)

velnor_component(velnor_common common)
# Windows 10 and later: the wide-character calls with long paths, for every
# component and test (each links common).
target_compile_definitions(velnor_common PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# platform/'s own sources that make POSIX calls give way to those of
# platform/windows/; the rest is shared.
velnor_component(velnor_platform platform EXCLUDE posix_file_system.cpp module_loading.cpp opened_file.cpp
  processors.cpp run_lock.cpp start_folder.cpp temporary_cleanup.cpp terminal.cpp zero_pages.cpp)
file(GLOB VELNOR_WINDOWS_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/windows/*.cpp)
target_sources(velnor_platform PRIVATE ${VELNOR_WINDOWS_PLATFORM_SOURCES})
velnor_include_root(velnor_platform velnor_platform_windows platform/windows)
target_link_libraries(velnor_platform PUBLIC velnor_common PRIVATE Threads::Threads)

velnor_core_components()

# Of the decoding layer, what needs no library but zlib (Debian's
# libz-mingw-w64-dev, linked in statically): the look at a stream's first
# bytes, the decoder of one file with its bounds, UTF-16 text (through a
# converter of our own where <iconv.h> is looked for: mingw has no iconv),
# and gzip files; every other container is named as one this build has no
# decoder of, and read as it is.
add_library(velnor_sniff STATIC src/decode/sniff.cpp)
velnor_include_root(velnor_sniff velnor_decode decode)
target_compile_options(velnor_sniff PRIVATE ${VELNOR_WARNINGS})
find_library(VELNOR_ZLIB NAMES libz.a REQUIRED)
find_path(VELNOR_ZLIB_INCLUDE zlib.h REQUIRED)
set(VELNOR_ICONV_SHIM ${CMAKE_BINARY_DIR}/iconv-shim)
file(MAKE_DIRECTORY ${VELNOR_ICONV_SHIM})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/decode/utf16_iconv.h ${VELNOR_ICONV_SHIM}/iconv.h SYMBOLIC)
add_library(velnor_decode STATIC src/decode/decoder.cpp src/decode/joined_stream.cpp
  src/decode/reduced_readers.cpp)
target_include_directories(velnor_decode PRIVATE ${VELNOR_ICONV_SHIM})
target_include_directories(velnor_decode SYSTEM PUBLIC ${VELNOR_ZLIB_INCLUDE})
target_link_libraries(velnor_decode PUBLIC velnor_sniff ${VELNOR_ZLIB} Threads::Threads)
target_compile_options(velnor_decode PRIVATE ${VELNOR_WARNINGS})
# mingw's threads free their thread_local storage before they run the
# destructors of what lies there: no such object may own memory.
target_compile_definitions(velnor_decode PRIVATE VELNOR_NO_THREAD_LOCAL_DESTRUCTORS)
target_compile_definitions(velnor_platform PRIVATE VELNOR_NO_THREAD_LOCAL_DESTRUCTORS)

velnor_component(velnor_deep deep)
target_link_libraries(velnor_deep PUBLIC velnor_engine velnor_lists velnor_sniff velnor_platform velnor_common
  Threads::Threads PRIVATE velnor_settings velnor_decode)
# Linked in rather than a DLL beside the program: the module exists so that
# a scan pays for loading its libraries only when it decodes, and zlib linked
# statically costs nothing to load; a DLL would carry a second copy of the
# C++ runtime, with strings and functions passed between the two.
target_compile_definitions(velnor_deep PRIVATE VELNOR_LINKED_DECODERS)

velnor_component(velnor_app app)
target_link_libraries(velnor_app PUBLIC velnor_deep velnor_settings velnor_lists velnor_engine velnor_sniff
  velnor_platform velnor_common)

velnor_component(velnor_headless platform/headless)
target_link_libraries(velnor_headless PUBLIC velnor_platform velnor_common)

# CLI11 and nlohmann_json are header-only: Debian's headers fit mingw too.
# They are reached through a folder of their own, so that no other header of
# the build machine's /usr/include is ever seen by the Windows compiler.
set(VELNOR_HEADER_ONLY ${CMAKE_BINARY_DIR}/header-only)
foreach(library CLI nlohmann)
  find_path(VELNOR_${library}_INCLUDE ${library} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(MAKE_DIRECTORY ${VELNOR_HEADER_ONLY})
  file(CREATE_LINK ${VELNOR_${library}_INCLUDE}/${library} ${VELNOR_HEADER_ONLY}/${library} SYMBOLIC)
endforeach()
add_library(velnor_header_only INTERFACE)
target_include_directories(velnor_header_only SYSTEM INTERFACE ${VELNOR_HEADER_ONLY})
velnor_component(velnor_cli cli EXCLUDE main.cpp)
target_link_libraries(velnor_cli PUBLIC velnor_app velnor_headless velnor_settings velnor_platform velnor_header_only
  PRIVATE velnor_deep velnor_lists velnor_engine velnor_common)

# The manifest makes UTF-8 the program's code page: its arguments, its
# environment and every narrow call speak UTF-8, as on Linux.
add_executable(velnor-cli src/cli/main.cpp src/platform/windows/velnor-cli.rc)
target_link_libraries(velnor-cli PRIVATE velnor_cli)
target_compile_options(velnor-cli PRIVATE ${VELNOR_WARNINGS})

# ---- tests ----
if(BUILD_TESTING)
  # GoogleTest from Debian's sources (package googletest), built for Windows.
  set(VELNOR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELNOR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # Test sources that rest on what only POSIX has (fork, FIFOs, mknod,
  # runuser, /proc, signals, symbolic links as a user makes them) or on the
  # decoders; each is named with what it needs.
  set(VELNOR_WINDOWS_TESTS_LEFT_OUT
    # signals, and a child ended by one
    tests/platform/temporary_cleanup_test.cpp
    # the CPU affinity calls and control groups of Linux
    tests/platform/processors_test.cpp
    # device nodes, FIFOs, symbolic links and access rights throughout
    tests/platform/hostile_file_system_test.cpp
    # descriptors and mappings of files on disk, which only the decoders use
    tests/platform/opened_file_test.cpp
    # the process's resident memory, read through mincore
    tests/app/start_up_memory_test.cpp
    # signals and a preloaded library that sends them halfway through a save
    tests/cli/interrupted_save_test.cpp
    # FIFOs, sockets, device nodes, links and access rights as the input
    tests/cli/cli_hostile_test.cpp
    # the CPU affinity calls, and thread creations counted with strace
    tests/cli/cli_jobs_test.cpp
    # file lists piped in from find by a POSIX shell
    tests/cli/cli_files_from_test.cpp
    # the program started with an environment of its own (RunVelnorCliWith)
    tests/cli/cli_read_only_test.cpp
    # the decoders
    tests/app/deep_scan_test.cpp tests/cli/cli_deep_test.cpp tests/deep/decoder_module_test.cpp
    tests/deep/parallel_decode_test.cpp)
  list(TRANSFORM VELNOR_WINDOWS_TESTS_LEFT_OUT PREPEND ${CMAKE_SOURCE_DIR}/)

  # The source folder as the tests see it where they run: Wine shows the
  # build machine's root as drive Z:.
  set(VELNOR_WINDOWS_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}" CACHE STRING "The source folder as the Windows tests see it")

  function(velnor_windows_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    list(REMOVE_ITEM ARG_SOURCES ${VELNOR_WINDOWS_TESTS_LEFT_OUT})
    # With the program's manifest: UTF-8 names in the tests as in the program.
    add_executable(${name} ${ARG_SOURCES} src/platform/windows/velnor-cli.rc)
    target_include_directories(${name} PRIVATE tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_options(${name} PRIVATE ${VELNOR_WARNINGS})
    target_compile_definitions(${name} PRIVATE VELNOR_SOURCE_DIR="${VELNOR_WINDOWS_SOURCE_DIR}")
  endfunction()

  # The engine's own tests link the engine alone, as on Linux.
  file(GLOB VELNOR_WINDOWS_ENGINE_TESTS CONFIGURE_DEPENDS tests/engine/component/*.cpp)
  velnor_windows_test(velnor_engine_tests SOURCES ${VELNOR_WINDOWS_ENGINE_TESTS} tests/support/temp_folder.cpp
    tests/support/memory_file_system.cpp LIBS velnor_engine)

  # The core's tests: the engine, the lists, the settings, the platform
  # layer (the Windows one's own cases too), the work context, the deep
  # scan without its decoders.
  file(GLOB VELNOR_WINDOWS_CORE_TESTS CONFIGURE_DEPENDS
    tests/support/*.cpp tests/common/*.cpp tests/settings/*.cpp tests/app/*.cpp tests/engine/*.cpp
    tests/lists/*.cpp tests/platform/*.cpp tests/platform/windows/*.cpp tests/deep/*.cpp)
  # Of the decoders' tests, those of what this build decodes as the Linux one does.
  velnor_windows_test(velnor_tests SOURCES ${VELNOR_WINDOWS_CORE_TESTS} tests/decode/gzip_and_utf16_test.cpp
    LIBS velnor_app velnor_headless velnor_decode)

  # The command line's tests, which run velnor-cli.exe from their own folder.
  file(GLOB VELNOR_WINDOWS_CLI_TESTS CONFIGURE_DEPENDS tests/cli/*.cpp tests/windows/*_test.cpp)
  velnor_windows_test(velnor_cli_tests SOURCES ${VELNOR_WINDOWS_CLI_TESTS} tests/support/temp_folder.cpp
    tests/support/memory_file_system.cpp tests/support/report_path_cases.cpp LIBS velnor_cli)
  target_compile_definitions(velnor_cli_tests PRIVATE VELNOR_CLI_PATH="velnor-cli.exe" VELNOR_INTERRUPT_PRELOAD=""
    VELNOR_DESKTOP_PATH="")
  # zlib, for the gzip files its decoding cases make.
  target_link_libraries(velnor_cli_tests PRIVATE velnor_decode)
  add_dependencies(velnor_cli_tests velnor-cli)
endif()
