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
endfunction()

# surge_test(name LABEL unit|e2e|validation SOURCES ... [DEPS ...])
function(surge_test name)
  if(NOT SURGE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    SURGE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    SURGE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  surge_options(${name})
  gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()

# surge_benchmark(name SOURCES ... [DEPS ...]): Google Benchmark, not a test.
function(surge_benchmark name)
  if(NOT SURGE_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE
    SURGE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    SURGE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  surge_options(${name})
endfunction()
