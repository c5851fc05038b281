# Helpers shared by every folder.

# Adds every folder below DIR that holds a CMakeLists.txt. Only leaf folders carry one, so a new
# area or test folder needs no edit elsewhere.
function(svk_add_leaf_directories dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(sub "${list_file}" DIRECTORY)
    add_subdirectory("${sub}")
  endforeach()
endfunction()

# svk_platform_library(NAME SOURCES ... [LIBS ...]) : one static library per platform area,
# target platform_<NAME>, headers included as "<area>/<Header>.h".
function(svk_platform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(platform_${name} STATIC ${ARG_SOURCES})
  target_include_directories(platform_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(platform_${name} PUBLIC ${ARG_LIBS})
endfunction()

# svk_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s]) : a GoogleTest executable run by CTest.
# Qt-using tests get a QApplication from tests/support (svk_test_main).
function(svk_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE svk_test_main ${ARG_LIBS} GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "SVK_SANDBOX=$<TARGET_FILE:sandbox>;SVK_SANDBOX_CA_DIR=${SVK_SANDBOX_CA_DIR}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# svk_bench(NAME SOURCES ... [LIBS ...]) : a Google Benchmark executable run by scripts/bench.
function(svk_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY SVK_BENCHMARKS ${name})
endfunction()
