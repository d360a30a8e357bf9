# Run by ctest (cmake -P): installs the build into a fresh folder and runs the installed editor's
# --check-installation from another folder on a photo made here, so that a program the editor
# starts and does not find where it looks for it (the image helper, the batch worker), or a bundle
# it does not find, fails the test. Takes BUILD and STAGE.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE}/usr
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot install ${BUILD} (${status}): ${errors}")
endif()

# An 8 x 8 photo as a plain-text portable pixmap: a gradient of red and green over blue.
set(pixels "")
foreach(y RANGE 7)
  foreach(x RANGE 7)
    math(EXPR red "${x} * 32")
    math(EXPR green "${y} * 32")
    string(APPEND pixels "${red} ${green} 128 ")
  endforeach()
  string(APPEND pixels "\n")
endforeach()
file(WRITE ${STAGE}/photo.ppm "P3\n8 8\n255\n${pixels}")
file(MAKE_DIRECTORY ${STAGE}/elsewhere ${STAGE}/runtime)
file(CHMOD ${STAGE}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=OPALENE_RESOURCES QT_QPA_PLATFORM=offscreen
    ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=${STAGE}/runtime OPALENE_CONFIG_DIR=${STAGE}/home/config
    OPALENE_DATA_DIR=${STAGE}/home/data
    ${STAGE}/usr/bin/opalene --check-installation ${STAGE}/photo.ppm
  WORKING_DIRECTORY ${STAGE}/elsewhere
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 240)
message("${output}${errors}")
if(NOT status EQUAL 0 OR NOT output MATCHES "image helper and batch worker found")
  message(FATAL_ERROR "the installed editor does not find all it needs (${status})")
endif()
file(REMOVE_RECURSE ${STAGE})
