# Configures the project in a folder of its own with every tier broken on purpose
# (SVK_TIER_PROBE=all) and keeps what the configure printed in <folder>/probe.log, which each
# tier_check_* test then reads. Run with cmake -P, given SOURCE, BINARY, GENERATOR, COMPILER and
# CA_DIR.
file(REMOVE_RECURSE "${BINARY}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${COMPILER}" -DSVK_BUILD_TESTS=OFF -DSVK_TIER_PROBE=all
          "-DSVK_SANDBOX_CA_DIR=${CA_DIR}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
file(WRITE "${BINARY}/probe.log" "${output}")
message("${output}")
if(result EQUAL 0)
  message(FATAL_ERROR "The configure with every tier broken passed")
endif()
