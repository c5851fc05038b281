# svk_fuzz_target(NAME SOURCES ... LIBS ...): a libFuzzer program with AddressSanitizer, built with
# clang only. Each links fuzz/support's platform::fatalError, which throws so that a target can tell
# a deliberate refusal from a crash (FuzzFatalError.h); being an object of the program, it is found
# before the platform library's own definition, which is then never linked in. That holds only
# while the definition has an object of its own in the library: in a unity batch beside files the
# targets do need, it would be linked in with them, twice defined. So in this tree it compiles on
# its own.
include_guard(GLOBAL)
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "fuzz targets need clang (CMAKE_CXX_COMPILER=clang++)")
endif()
set_source_files_properties("${PROJECT_SOURCE_DIR}/platform/core/FatalError.cpp" TARGET_DIRECTORY platform_core
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

function(svk_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/fuzz/support/FuzzFatalError.cpp")
  target_include_directories(fuzz_${name} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz/support")
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
endfunction()
