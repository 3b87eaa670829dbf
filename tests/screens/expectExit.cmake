# Runs COMMAND (a ;-list) with TOVIRA_SETTINGS=SETTINGS and fails unless it exits with CODE and
# writes MESSAGE to stderr.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TOVIRA_SETTINGS=${SETTINGS} QT_QPA_PLATFORM=offscreen ${COMMAND}
    RESULT_VARIABLE code
    ERROR_VARIABLE errors)
if(NOT code STREQUAL CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${CODE}; stderr:\n${errors}")
endif()
string(FIND "${errors}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr lacks \"${MESSAGE}\":\n${errors}")
endif()
