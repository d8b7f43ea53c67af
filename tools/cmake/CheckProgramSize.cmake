# cmake -DPROGRAM=program.exe [-DPAYLOAD=payload.rar] -DMAP=program.map -DBUDGET=bytes
#       -P CheckProgramSize.cmake
# A release program's size, held: prints the size of the program and of its stub (the program
# less its payload, for setup.exe; the whole program for one without a payload; checked before
# the program is signed, so without the signature) and fails when the stub passes BUDGET. It
# fails too when the link took in a part of the runtime that only its error paths need (the
# exception machinery, the unwinder, the name demangler, printf, the thread library behind a
# guarded static), naming what brought it in: nothing of the programs' own needs them
# (system/runtime/ProgramRuntime.cpp).
file(SIZE ${PROGRAM} programSize)
set(payloadSize 0)
if(PAYLOAD)
    file(SIZE ${PAYLOAD} payloadSize)
endif()
math(EXPR stub "${programSize} - ${payloadSize}")
get_filename_component(name ${PROGRAM} NAME)
if(PAYLOAD)
    message("${name}: ${programSize} bytes, stub ${stub} bytes (budget ${BUDGET}), payload ${payloadSize} bytes")
else()
    message("${name}: ${programSize} bytes (budget ${BUDGET})")
endif()

set(failures "")
if(stub GREATER BUDGET)
    math(EXPR over "${stub} - ${BUDGET}")
    if(PAYLOAD)
        string(APPEND failures "the stub is ${over} bytes over its budget of ${BUDGET}\n")
    else()
        string(APPEND failures "the program is ${over} bytes over its budget of ${BUDGET}\n")
    endif()
endif()

# The link map lists each archive member taken in, and on the next line who asked for it.
set(unwanted "cp-demangle\\.o" "vterminate\\.o" "eh_throw\\.o" "eh_personality\\.o" "guard\\.o"
             "unwind-dw2" "libwinpthread" "mingw_vsprintf\\.o" "mingw_pformat\\.o")
file(STRINGS ${MAP} lines)
set(previous "")
foreach(line IN LISTS lines)
    if(line MATCHES "^Discarded input sections")
        break()
    endif()
    if(previous)
        foreach(pattern IN LISTS unwanted)
            if(previous MATCHES "^[^ ].*\\(.*${pattern}.*\\)$")
                string(STRIP "${line}" reason)
                string(APPEND failures "the link took in ${previous}\n    for ${reason}\n")
            endif()
        endforeach()
    endif()
    set(previous "${line}")
endforeach()
if(failures)
    message(FATAL_ERROR "${name} is too big:\n${failures}(see ${MAP})")
endif()
