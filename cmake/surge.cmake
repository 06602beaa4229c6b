# Warnings and options shared by every target of the package.
function(surge_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(SURGE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# surge_library(name SOURCES ... [DEPS ...]): a static library with its
# include/ folder public and a namespaced alias surge::name.
function(surge_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(surge::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  surge_options(${name})
endfunction()

# surge_program(name SOURCES ... [DEPS ...]): one program into build/bin.
function(surge_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  surge_options(${name})
  install(TARGETS ${name} DESTINATION lib/surge)
  set_property(GLOBAL APPEND PROPERTY SURGE_PROGRAMS ${name})
endfunction()

# surge_test(name LABEL label SOURCES ... [DEPS ...] [PROGRAMS ...]
#            [DEFINES ...] [INCLUDES ...])
# The label says what the test does:
#   unit        in-process only: libraries, the memory console, files in a
#               temporary folder; no other process is started
#   program     starts programs (the package's from build/bin, or helpers
#               built beside the tests) in a temporary folder, no terminal
#   e2e         real programs in a real terminal (tmux) or window (Xvfb)
#   validation  results checked against an independent solver (ngspice,
#               Eigen)
# PROGRAMS are the targets the test runs: they are built before it.
# Tests that run programs of more than one folder live in tests/, which is
# added last, so that every program target exists by then.
function(surge_test name)
  if(NOT SURGE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS;PROGRAMS;DEFINES;INCLUDES" ${ARGN})
  if(NOT ARG_LABEL MATCHES "^(unit|program|e2e|validation)$")
    message(FATAL_ERROR "surge_test(${name}): LABEL must be unit, program, e2e or validation")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    SURGE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    SURGE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ${ARG_DEFINES})
  if(ARG_INCLUDES)
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  endif()
  if(ARG_PROGRAMS)
    add_dependencies(${name} ${ARG_PROGRAMS})
  endif()
  surge_options(${name})
  gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()

# surge_test_helper(name SOURCES ... [DEPS ...]): a small program that
# tests start, built beside them in build/tests (only with the tests).
function(surge_test_helper name)
  if(NOT SURGE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  surge_options(${name})
endfunction()

# surge_benchmark(name SOURCES ... [DEPS ...] [PROGRAMS ...]): Google
# Benchmark, not a test; PROGRAMS are built before it.
function(surge_benchmark name)
  if(NOT SURGE_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROGRAMS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE
    SURGE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    SURGE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(ARG_PROGRAMS)
    add_dependencies(${name} ${ARG_PROGRAMS})
  endif()
  surge_options(${name})
endfunction()
