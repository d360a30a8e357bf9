# libFuzzer targets. The project compiles with g++, whose sanitizer runtime cannot be mixed with
# libFuzzer's, so the fuzzers are a small clang build of their own (tests/fuzz/CMakeLists.txt) of
# the layers they reach, in <build>/fuzz; the target `fuzzers` builds it. scripts/fuzz runs them.
include(ExternalProject)

find_program(OPALENE_CLANGXX NAMES clang++ clang++-14)

# opalene_fuzzers(<test target>): builds every fuzzer and the corpus writer, before the test
# program, and tells it where the image reader's fuzzer is (OPALENE_FUZZER_FUZZ_IMAGESOURCE).
function(opalene_fuzzers test_target)
  if(NOT OPALENE_CLANGXX OR NOT TARGET ${test_target})
    return()
  endif()
  set(bin ${CMAKE_BINARY_DIR}/fuzz)
  ExternalProject_Add(fuzzers
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${bin}
    CMAKE_ARGS -G Ninja -DCMAKE_CXX_COMPILER=${OPALENE_CLANGXX} -DCMAKE_BUILD_TYPE=Debug
               -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DOPALENE_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    # Two jobs: the outer build runs beside it on a shared machine.
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j 2
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  add_dependencies(${test_target} fuzzers)
  target_compile_definitions(${test_target} PRIVATE OPALENE_FUZZER_FUZZ_IMAGESOURCE="${bin}/fuzz_imagesource")
endfunction()
