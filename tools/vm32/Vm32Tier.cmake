# The 32-bit tier: the i686 build's Windows programs run under 32-bit Wine in an emulated
# machine (this kernel runs no 32-bit code). Every run is one line of a job list; one boot of
# the guest plays the whole list (each run in a fresh prefix, as run-in-desktop.sh makes it),
# and each run comes back to ctest as a test of its own, labelled vm32.

set(LT_VM32_GUEST_DIR ${CMAKE_BINARY_DIR}/vm32-guest CACHE PATH
    "Where the emulated machine is built and kept (shared between build trees)")
set(LT_VM32_RESULTS ${CMAKE_BINARY_DIR}/vm32/run/results)

# lt_add_vm32_test(NAME [ENVIRONMENT VAR=VALUE...] COMMAND RUN_NAME DESK_CPL DESKTOP_HOLDER
#                  [--input FILE] PROGRAM [ARG...])
# One run in the guest: COMMAND is what run-in-desktop.sh takes after the build folder. Paths
# inside this build tree or the source tree are carried into the guest; generator expressions
# are allowed. The run starts in the calling folder's build folder, as a ctest test would.
# ctest reports the run as vm32.NAME.
function(lt_add_vm32_test name)
    cmake_parse_arguments(ARG "" "" "ENVIRONMENT;COMMAND" ${ARGN})
    set(environment -)  # the list's fields are tab-separated, so none is left empty
    if(ARG_ENVIRONMENT)
        string(JOIN " " environment ${ARG_ENVIRONMENT})
    endif()
    string(JOIN "\t" command ${ARG_COMMAND})
    set_property(GLOBAL APPEND_STRING PROPERTY LT_VM32_JOB_LIST
                 "${name}\t${CMAKE_CURRENT_BINARY_DIR}\t${environment}\t${command}\n")
    add_test(NAME vm32.${name}
             COMMAND bash ${LT_SOURCE_DIR}/tools/vm32/show-result.sh ${LT_VM32_RESULTS} ${name})
    set_tests_properties(vm32.${name} PROPERTIES LABELS vm32 FIXTURES_REQUIRED vm32)
endfunction()

# Called once every folder has registered its runs: writes the job list and the test that
# boots the guest and plays it (the fixture every vm32 test needs).
function(lt_write_vm32_job)
    get_property(jobList GLOBAL PROPERTY LT_VM32_JOB_LIST)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/vm32/job-list.tsv CONTENT "${jobList}")
    add_test(NAME vm32.guest-run
             COMMAND bash ${LT_SOURCE_DIR}/tools/vm32/run-tier.sh ${LT_SOURCE_DIR}
                     ${CMAKE_BINARY_DIR} ${LT_VM32_GUEST_DIR})
    # The whole list in one boot: its bound is the guest's own (LT_VM32_TIME_LIMIT).
    set_tests_properties(vm32.guest-run PROPERTIES LABELS vm32 FIXTURES_SETUP vm32
                                                   TIMEOUT 5400)
endfunction()
