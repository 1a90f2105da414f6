# Settings every target of the project shares.

# A compiler cache, when the machine has one: rebuilds of unchanged sources
# cost nothing.
find_program(PICTARO_CCACHE ccache)
if(PICTARO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PICTARO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${PICTARO_CCACHE})
endif()

# Sources are compiled in batches of up to 8 files a target: the standard
# library's, Qt's and the test framework's headers are read once a batch rather
# than once a file. -DCMAKE_UNITY_BUILD=OFF compiles them one by one (the way to
# see that every file includes what it uses).
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

if(PICTARO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(PICTARO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (configure with CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()

# The download manager's web address, shown when it is not installed.
set(PICTARO_NM_WEB_ADDRESS "https://morvane.example.org/" CACHE STRING
    "Web address where users get the download manager")

# The product's web site (base of the Help menu's pages and of the sample
# project) and the support address. The default site is the local one the
# project serves itself (outside/website), so everything works offline.
set(PICTARO_WEB_SITE "http://127.0.0.1:8468" CACHE STRING "The product's web site address")
set(PICTARO_SUPPORT_EMAIL "support@pictaro.example" CACHE STRING "The support e-mail address")

# The installed folders under the prefix, as Linux programs keep them: the
# program folder (the program, its help page, the ad library and the web site's
# server) and the download manager's folder; bin holds their starters, share the
# web site's pages and pictures and the desktop files. Installed, both folders
# are marked as installed for everyone, so each user's files go to their own
# data folder.
set(PICTARO_PROGRAM_DIR "lib/pictaro")
set(PICTARO_MORVANE_DIR "lib/morvane")
set(PICTARO_SHARE_DIR "share/pictaro")

function(pictaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
                         -Wformat=2 -Wimplicit-fallthrough)
  if(PICTARO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Tests and benchmarks are built for a quick build: line tables only (a
# failure's trace still names files and lines; full debug info doubles their
# compile time).
# PICTARO_TESTS_FULL_DEBUG_INFO gives them full debug info for a debugger.
function(pictaro_quick_to_build target)
  if(NOT PICTARO_TESTS_FULL_DEBUG_INFO)
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()

# A test's own code is compiled unoptimised in every build, the libraries it
# drives as the build says (-O2 released, -O1 under the sanitizers):
# optimising the tests would double their compile time and find nothing more.
function(pictaro_test_code target)
  pictaro_quick_to_build(${target})
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# A library of the project: pictaro_library(name SOURCES...).
function(pictaro_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  pictaro_warnings(${name})
endfunction()

# A GoogleTest executable registered with CTest: pictaro_test(name SOURCES... LIBS ...).
function(pictaro_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  pictaro_warnings(${name})
  pictaro_test_code(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "PICTARO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# A libFuzzer target: pictaro_fuzzer(name SOURCE LIBS...).
function(pictaro_fuzzer name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# Installs a file made from a template: @NAME@ becomes the value of the CMake
# variable NAME when the build is configured, and @PREFIX@ the installation
# prefix when it is installed (only known then: cmake --install --prefix, a
# package). The destination is relative to the prefix; it may name an
# install-time variable (\${...}). PROGRAM installs it executable.
#   pictaro_install_template(TEMPLATE DESTINATION [PROGRAM])
function(pictaro_install_template template destination)
  get_filename_component(name ${template} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  set(PREFIX "@PREFIX@")
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/templates/${name})
  set(installed ${CMAKE_CURRENT_BINARY_DIR}/installed/${name})
  configure_file(${template} ${configured} @ONLY)
  set(type FILE)
  if(ARGV2 STREQUAL "PROGRAM")
    set(type PROGRAM)
  endif()
  install(CODE "
    file(READ \"${configured}\" text)
    string(REPLACE \"@PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
    file(WRITE \"${installed}\" \"\${text}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE ${type}
         FILES \"${installed}\")
  ")
endfunction()
