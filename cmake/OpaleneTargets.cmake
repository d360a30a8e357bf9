# Folder-based targets: every .cpp under a folder belongs to its target, so adding a
# file needs no edit here.

# opalene_library(<target> <folder> <link deps...>)
function(opalene_library target dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  # A program's entry point sits beside its library's sources but is not part of it.
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# What every test runs with, offscreen unless a later QT_QPA_PLATFORM overrides it.
set(OPALENE_TEST_ENVIRONMENT
  QT_QPA_PLATFORM=offscreen
  LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp
  OPALENE_RESOURCES=${OPALENE_BUNDLE_DIR}
  OPALENE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data
  OPALENE_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-home/config
  OPALENE_DATA_DIR=${CMAKE_BINARY_DIR}/test-home/data
  XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/xdg-data)
# The same for the script that lists a program's tests once it is built.
file(WRITE ${CMAKE_BINARY_DIR}/test-environment.cmake "set(OPALENE_TEST_ENVIRONMENT [==[${OPALENE_TEST_ENVIRONMENT}]==])\n")

# opalene_tests(<executable> <folder> <link deps...>): one GoogleTest program per folder.
# Settings and application support point into the build folder, never at the user's own.
function(opalene_tests target dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  # An assertion under a bare if is safe (the framework closes its own else), but in a unit of
  # several files the compiler no longer sees that it comes from a system header's macro.
  target_compile_options(${target} PRIVATE -Wno-dangling-else)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # Once built, the program's tests become ctest's in groups of a suite's tests
  # (cmake/TestGroups.cmake), each run through env with the test environment and labelled with
  # the program's name, so a preset can pick whole programs.
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DTARGET=${target} -DGROUP_SIZE=8
      -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
      -DENVIRONMENT_FILE=${CMAKE_BINARY_DIR}/test-environment.cmake -DCTEST_FILE=${ctest_file}
      -P ${CMAKE_SOURCE_DIR}/cmake/TestGroups.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n  include([==[${ctest_file}]==])\n"
    "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# opalene_benchmarks(<folder> <link deps...>): one Google Benchmark program per file.
function(opalene_benchmarks dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(bench_${name} ${src})
    target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
    # Looks measured without their papers and textures would measure a different run.
    add_dependencies(bench_${name} artwork)
  endforeach()
endfunction()
