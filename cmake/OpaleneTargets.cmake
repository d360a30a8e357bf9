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

# opalene_uninstrumented(<target>...): programs built without ThreadSanitizer in its build. It
# cannot run a program whose libraries are only partly instrumented (Qt's thread pool alone gives
# reports), so the programs the build itself runs (the artwork, the skins, the desktop entry)
# compile and link without it, against copies of our libraries built without it
# (opalene_<name>_plain); so does a helper program it cannot run for other reasons. The address
# sanitizers mix with uninstrumented code, so there the tools link the libraries as they are.
function(opalene_uninstrumented)
  if(NOT OPALENE_SANITIZE_THREAD)
    return()
  endif()
  foreach(tool ${ARGN})
    get_target_property(libs ${tool} LINK_LIBRARIES)
    set(plain_libs "")
    foreach(lib ${libs})
      if(lib MATCHES "^opalene_")
        opalene_plain_library(${lib})
        list(APPEND plain_libs ${lib}_plain)
      else()
        list(APPEND plain_libs ${lib})
      endif()
    endforeach()
    set_property(TARGET ${tool} PROPERTY LINK_LIBRARIES ${plain_libs})
    target_compile_options(${tool} PRIVATE -fno-sanitize=all)
    target_link_options(${tool} PRIVATE -fno-sanitize=all)
  endforeach()
endfunction()

# The copy of one of our libraries, and of the ones it links, without the sanitizer.
function(opalene_plain_library lib)
  if(TARGET ${lib}_plain)
    return()
  endif()
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    add_library(${lib}_plain INTERFACE)
    target_include_directories(${lib}_plain INTERFACE ${CMAKE_SOURCE_DIR}/src)
    set(scope INTERFACE)
  else()
    get_target_property(srcs ${lib} SOURCES)
    add_library(${lib}_plain STATIC ${srcs})
    target_include_directories(${lib}_plain PUBLIC ${CMAKE_SOURCE_DIR}/src)
    get_target_property(options ${lib} COMPILE_OPTIONS)
    if(options)
      target_compile_options(${lib}_plain PRIVATE ${options})
    endif()
    get_target_property(definitions ${lib} COMPILE_DEFINITIONS)
    if(definitions)
      target_compile_definitions(${lib}_plain PRIVATE ${definitions})
    endif()
    get_target_property(unity ${lib} UNITY_BUILD)
    get_target_property(automoc ${lib} AUTOMOC)
    set_target_properties(${lib}_plain PROPERTIES UNITY_BUILD ${unity} AUTOMOC ${automoc})
    target_compile_options(${lib}_plain PRIVATE -fno-sanitize=all)
    set(scope PUBLIC)
  endif()
  get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
  set(plain_deps "")
  foreach(dep ${deps})
    if(dep MATCHES "^opalene_")
      opalene_plain_library(${dep})
      list(APPEND plain_deps ${dep}_plain)
    else()
      list(APPEND plain_deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${lib}_plain ${scope} ${plain_deps})
endfunction()
