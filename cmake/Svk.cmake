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

# svk_tier(TARGET LAYER platform|ClaimKit|app TIER engine|ui) : files the target in its tier, which
# the tier check (cmake/Tiers.cmake) reads. An engine target links no Qt Widgets; a layer includes
# nothing of the layers above it.
function(svk_tier target)
  cmake_parse_arguments(ARG "" "LAYER;TIER" "" ${ARGN})
  if(NOT ARG_TIER MATCHES "^(engine|ui)$")
    message(FATAL_ERROR "svk_tier(${target}): TIER is engine or ui")
  endif()
  set_target_properties(${target} PROPERTIES SVK_TIER ${ARG_TIER})
  if(ARG_LAYER)
    set_target_properties(${target} PROPERTIES SVK_LAYER ${ARG_LAYER})
  endif()
  set_property(GLOBAL APPEND PROPERTY SVK_TIERED_TARGETS ${target})
endfunction()

# svk_folder_order(FOLDER ...) : the order of the folders of one tier, lowest first ("app/shell
# app/tracking ..."); a file may include its own folder and the folders before it. Folders joined
# with "|" stand side by side and include nothing of each other. Checked by cmake/Tiers.cmake.
function(svk_folder_order)
  list(GET ARGN 0 order)
  set(rank 0)
  foreach(group IN LISTS ARGN)
    string(REPLACE "|" ";" folders "${group}")
    foreach(folder IN LISTS folders)
      set_property(GLOBAL PROPERTY SVK_FOLDER_LIST_${folder} "${order}")
      set_property(GLOBAL PROPERTY SVK_FOLDER_RANK_${folder} ${rank})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
endfunction()

# svk_platform_library(NAME [UI] SOURCES ... [LIBS ...]) : one static library per platform area,
# target platform_<NAME>, headers included as "platform/<area>/<Header>.h". UI marks an area that
# links Qt Widgets (screens, web views); every other area is engine tier.
function(svk_platform_library name)
  cmake_parse_arguments(ARG "UI" "" "SOURCES;LIBS" ${ARGN})
  add_library(platform_${name} STATIC ${ARG_SOURCES})
  target_include_directories(platform_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(platform_${name} PUBLIC ${ARG_LIBS})
  if(ARG_UI)
    svk_tier(platform_${name} LAYER platform TIER ui)
  else()
    svk_tier(platform_${name} LAYER platform TIER engine)
  endif()
endfunction()

# The programs that run longest (seconds of the whole program, measured with the suite on 8 cores
# under load): CTest starts them first, so that `ctest -j` runs the short ones beside them instead
# of after them. A build folder that has run the suite orders by its own measures
# (Testing/Temporary/CTestCostData.txt) instead. A third figure splits a program whose tests only
# run one after the other into that many CTest tests (`<name>_<i>of<n>`), each running its share of
# the tests (GoogleTest's sharding) in a process of its own, so that `ctest -j` runs them side by
# side.
foreach(slow IN ITEMS app_deck_tests:180:3 platform_webview_tests:85:2 claimkit_ui_tests:80:2
                      claimkit_hostile_car_tests:120:4 claimkit_hostile_travel_tests:65:3
                      claimkit_travel_ui_tests:50:2)
  string(REPLACE ":" ";" slow "${slow}")
  list(GET slow 0 test)
  list(GET slow 1 seconds)
  set(SVK_TEST_SECONDS_${test} ${seconds})
  list(LENGTH slow fields)
  if(fields GREATER 2)
    list(GET slow 2 SVK_TEST_SHARDS_${test})
  endif()
endforeach()

# Unity builds: CMake joins a target's .cpp files into batches and compiles each batch as one
# translation unit, so the Qt, GoogleTest and project headers the files include are parsed once a
# batch instead of once a file. A library's batches are small, so that touching one of its files
# recompiles little; a test program's are larger. 0 builds every file on its own. A file that
# cannot share a batch (helpers of the same name at file scope, a using-directive that makes a
# call ambiguous) sets SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
# The benchmarks' tree compiles file by file: a batch lets the optimiser inline across the files it
# joins, which would move the figures a benchmark is compared by. The fuzz targets' tree (clang,
# -O0, AddressSanitizer) takes the same batches as the suite's: it compiles the engines whole for
# its targets, and file by file that was three times the work.
if(SVK_BUILD_BENCH)
  set(svk_unity_default 0)
else()
  set(svk_unity_default 8)
endif()
set(SVK_UNITY_BATCH ${svk_unity_default} CACHE STRING "Library .cpp files compiled together in one unity batch (0: no unity build)")
set(SVK_TEST_UNITY_BATCH 16 CACHE STRING "Test .cpp files compiled together in one unity batch (0: no unity build)")
if(SVK_UNITY_BATCH GREATER 0)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${SVK_UNITY_BATCH})
endif()

# The sandbox back end the tests start: this tree's own, or one built in another tree. A sanitizer's
# tree runs its tests against the suite tree's sandbox, a test helper that it then need not compile
# with its own flags.
set(SVK_SANDBOX_PROGRAM "" CACHE FILEPATH
  "The sandbox program the tests start (empty: the sandbox target of this tree)")
if(SVK_SANDBOX_PROGRAM)
  set(SVK_TEST_SANDBOX "${SVK_SANDBOX_PROGRAM}")
else()
  set(SVK_TEST_SANDBOX "$<TARGET_FILE:sandbox>")
endif()

# svk_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [WIDGETS [X_DISPLAY]]) : a GoogleTest
# executable run by CTest. Its main owns a QCoreApplication; WIDGETS (tests of widgets and web views)
# gives it a QApplication instead. A test without WIDGETS is checked like an engine target: nothing
# it links may link Qt Widgets. X_DISPLAY runs it on an X display of its own without a window
# manager (Xvfb), where the other widget tests run offscreen: for what only a real display shows.
function(svk_test name)
  cmake_parse_arguments(ARG "WIDGETS;X_DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(SVK_TEST_UNITY_BATCH GREATER 0)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                             UNITY_BUILD_BATCH_SIZE ${SVK_TEST_UNITY_BATCH})
  else()
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE svk_test_widget_main)
  else()
    target_link_libraries(${name} PRIVATE svk_test_core_main)
    svk_tier(${name} TIER engine)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
  # A test of the framework runs with the claim flows' reports installed, as the framework's entry
  # installs them.
  if(ClaimKitEngine IN_LIST ARG_LIBS OR ClaimKit IN_LIST ARG_LIBS)
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/ClaimKit/support/InstalledFlowReports.cpp")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(environment "SVK_SANDBOX=${SVK_TEST_SANDBOX};SVK_SANDBOX_CA_DIR=${SVK_SANDBOX_CA_DIR}")
  set(shards 1)
  if(DEFINED SVK_TEST_SHARDS_${name})
    set(shards ${SVK_TEST_SHARDS_${name}})
  endif()
  if(shards GREATER 1)
    # Each share runs as a program of its own name (see tests/support/TestMain.cpp), so that shares
    # running side by side keep apart what the program keeps under its name.
    math(EXPR last "${shards} - 1")
    set(tests)
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(test ${name}_${number}of${shards})
      add_test(NAME ${test} COMMAND ${name})
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${test})
    endforeach()
  elseif(ARG_X_DISPLAY)
    add_test(NAME ${name} COMMAND xvfb-run --auto-servernum "--server-args=-screen 0 1024x900x24 -nolisten tcp"
                                  $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment};QT_QPA_PLATFORM=xcb")
    set(tests ${name})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    set(tests ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(DEFINED SVK_TEST_SECONDS_${name})
    math(EXPR seconds "${SVK_TEST_SECONDS_${name}} / ${shards}")
    set_tests_properties(${tests} PROPERTIES COST ${seconds})
  endif()
endfunction()

# svk_test_paths(TARGET NAME=PATH ...) : compile definitions NAME="PATH" naming a test program's
# fixtures, folders and helper programs, each written relative to the program's build folder: CTest
# runs the program there, and its main makes that the current folder (tests/support/TestMain.cpp).
# An absolute path would differ from clone to clone and keep the compiler cache from serving one
# clone's build from another's. PATH may be a generator expression ($<TARGET_FILE:...>). The value
# begins with "./", so that a program beside the test is started as a path, not looked up in PATH.
function(svk_test_paths target)
  foreach(definition IN LISTS ARGN)
    string(FIND "${definition}" "=" at)
    string(SUBSTRING "${definition}" 0 ${at} name)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${definition}" ${at} -1 path)
    target_compile_definitions(${target} PRIVATE
      "${name}=\"./$<PATH:RELATIVE_PATH,$<PATH:NORMAL_PATH,${path}>,${CMAKE_CURRENT_BINARY_DIR}>\"")
  endforeach()
endfunction()

# svk_bench(NAME SOURCES ... [LIBS ...]) : a Google Benchmark executable run by scripts/bench.
function(svk_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY SVK_BENCHMARKS ${name})
endfunction()
