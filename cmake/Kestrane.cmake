# Build helpers shared by every folder.

# kestrane_library(<name> <sources...> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A static library whose headers are included from the repository root
# ("core/QZTUnicode.h", "platform/rtl/Classes.h").
function(kestrane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kestrane_test(<name> <sources...> DEPS <targets...> [ENVIRONMENT <VAR=value>...])
# One GoogleTest executable; CTest sees each of its cases by name
# ("core_tests.HashTable.Grows"), run from the build folder. Its units see
# tests/support/Printers.h first.
function(kestrane_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENVIRONMENT" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  # Every test unit starts with the printers of the platform's values, so a
  # failed check shows rectangles, enumerations and sets readably.
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/Printers.h)
  set(properties)
  if(ARG_ENVIRONMENT)
    set(properties PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST ${properties})
endfunction()

# kestrane_fuzz(<name> <source> DEPS <targets...>)
# A libFuzzer target; its seed corpus is fuzz/corpus/<name>.
function(kestrane_fuzz name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()

# kestrane_bench(<name> <sources...> DEPS <targets...>)
function(kestrane_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# kestrane_resources(<target> TYPE <type> FILES <file> [<file>...] [NAMES <name>...])
# Embeds files into <target> as named resources of one type. A resource's name
# defaults to its file name without extension; lookups ignore case.
function(kestrane_resources target)
  cmake_parse_arguments(ARG "" "TYPE" "FILES;NAMES" ${ARGN})
  if(NOT ARG_TYPE)
    message(FATAL_ERROR "kestrane_resources: TYPE is required")
  endif()
  list(LENGTH ARG_FILES count)
  if(ARG_NAMES)
    list(LENGTH ARG_NAMES name_count)
    if(NOT name_count EQUAL count)
      message(FATAL_ERROR "kestrane_resources: NAMES must match FILES")
    endif()
  endif()
  set(index 0)
  set(outs)
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(path ${file} ABSOLUTE)
    if(ARG_NAMES)
      list(GET ARG_NAMES ${index} res_name)
    else()
      get_filename_component(res_name ${file} NAME_WE)
    endif()
    string(MAKE_C_IDENTIFIER "${target}_${ARG_TYPE}_${res_name}" id)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${id}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${path} -DOUTPUT=${out} -DRES_NAME=${res_name}
              -DRES_TYPE=${ARG_TYPE} -DID=${id} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake
      DEPENDS ${path} ${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake
      COMMENT "Embedding ${ARG_TYPE} resource ${res_name}")
    list(APPEND outs ${out})
    math(EXPR index "${index} + 1")
  endforeach()
  # The registrations are static objects nothing refers to, so they go on the
  # final link line as object files rather than into the static library: an
  # executable links them itself, a library passes them on to its users.
  string(MAKE_C_IDENTIFIER "${target}_res_${ARG_TYPE}" objects)
  add_library(${objects} OBJECT ${outs})
  target_link_libraries(${objects} PRIVATE kestrane_rtl)
  get_target_property(target_type ${target} TYPE)
  if(target_type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
  else()
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${objects}>)
  endif()
  add_dependencies(${target} ${objects})
endfunction()
