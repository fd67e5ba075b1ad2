# Runs one Qt Test program (cmake -DPROGRAM=<path> -P runtest.cmake). It passes only when the program
# ends with status 0 AND has printed Qt Test's totals line with no failure: a program that ends early
# through some exit with status 0 never prints that line, and one that fails or crashes after it has
# a non-zero status. The output is passed through as it comes, so a hang shows how far it got.
if(NOT DEFINED PROGRAM)
    message(FATAL_ERROR "runtest.cmake: PROGRAM is not set")
endif()

execute_process(
    COMMAND "${PROGRAM}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ECHO_OUTPUT_VARIABLE)

if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} ended with status: ${status}")
endif()
if(NOT output MATCHES "(^|\n)Totals: [0-9]+ passed, 0 failed, ")
    message(FATAL_ERROR "${PROGRAM} ended with status 0 but without Qt Test's totals line of a run with no failure: the tests after its end never ran")
endif()
