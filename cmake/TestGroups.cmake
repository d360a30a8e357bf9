# Run after a test program is built (cmake -P): lists its tests and writes the ctest file that
# runs them a group at a time, each group one process for up to GROUP_SIZE tests of one suite.
# Starting a sanitizer build of a program that links the image library costs about a second, so
# a process per test spent a third of the suites' time starting; a group still names its suite.
#
# Takes PROGRAM, TARGET (the label), GROUP_SIZE, WORKING_DIRECTORY, ENVIRONMENT_FILE (sets
# OPALENE_TEST_ENVIRONMENT) and CTEST_FILE.
include(${ENVIRONMENT_FILE})
set(run env ${OPALENE_TEST_ENVIRONMENT} ${PROGRAM})
# Groups run side by side, and a program's settings file is rewritten whole: each group keeps its
# settings, data and desktop lists in a home of its own under the shared one.
foreach(setting IN LISTS OPALENE_TEST_ENVIRONMENT)
  if(setting MATCHES "^OPALENE_CONFIG_DIR=(.*)/config$")
    set(home "${CMAKE_MATCH_1}")
  endif()
endforeach()

execute_process(COMMAND ${run} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${status}):\n${listing}${errors}")
endif()

# A parameter's value follows its test after "#" and may hold anything; it is not part of the name.
string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

# A suite's tests are kept in tests_<suite as an identifier>.
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ ]+)$")
    list(APPEND tests_${key} "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([^ ]+)\\.$")
    list(APPEND suites "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
    set(tests_${key} "")
  endif()
endforeach()

function(add_group name filter count)
  string(APPEND script "add_test([==[${name}]==]")
  string(MAKE_C_IDENTIFIER "${TARGET} ${name}" own)
  set(own_home "${home}/groups/${own}")
  foreach(arg IN LISTS run)
    if(home AND "${arg}" STREQUAL "${PROGRAM}")
      string(APPEND script " [==[OPALENE_CONFIG_DIR=${own_home}/config]==]"
        " [==[OPALENE_DATA_DIR=${own_home}/data]==] [==[XDG_DATA_HOME=${own_home}/xdg-data]==]")
    endif()
    string(APPEND script " [==[${arg}]==]")
  endforeach()
  string(APPEND script " [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${TARGET}"
    " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
  # A lone test's skip shows as ctest's; in a group the others' results must still count.
  if(count EQUAL 1)
    string(APPEND script " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  string(APPEND script ")\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

set(script "")
foreach(name IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${name}" key)
  set(tests ${tests_${key}})
  list(LENGTH tests count)
  math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
  if(groups EQUAL 1)
    add_group("${name}" "${name}.*" ${count})
    continue()
  endif()
  # Even groups, so a suite of nine runs as five and four rather than eight and one.
  math(EXPR size "(${count} + ${groups} - 1) / ${groups}")
  foreach(group RANGE 1 ${groups})
    math(EXPR first "(${group} - 1) * ${size}")
    math(EXPR left "${count} - ${first}")
    if(left LESS size)
      set(take ${left})
    else()
      set(take ${size})
    endif()
    list(SUBLIST tests ${first} ${take} members)
    list(TRANSFORM members PREPEND "${name}.")
    list(JOIN members ":" filter)
    add_group("${name} ${group}/${groups}" "${filter}" ${take})
  endforeach()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
