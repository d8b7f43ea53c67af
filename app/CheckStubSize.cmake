# cmake -DPROGRAM=setup.exe -DPAYLOAD=payload.rar -DMAP=setup.map -DBUDGET=bytes
#       -P CheckStubSize.cmake
# The release's size, held: prints the size of setup.exe and of its stub (the program less its
# payload; checked before the program is signed, so without the signature) and fails when the stub passes BUDGET. It fails too when the link
# took in a part of the runtime that only its error paths need (the exception machinery, the
# unwinder, the name demangler, printf, the thread library behind a guarded static), naming
# what brought it in: nothing of the program's own needs them (ProgramRuntime.cpp).
file(SIZE ${PROGRAM} programSize)
file(SIZE ${PAYLOAD} payloadSize)
math(EXPR stub "${programSize} - ${payloadSize}")
get_filename_component(name ${PROGRAM} NAME)
message("${name}: ${programSize} bytes, stub ${stub} bytes (budget ${BUDGET}), payload ${payloadSize} bytes")

set(failures "")
if(stub GREATER BUDGET)
    math(EXPR over "${stub} - ${BUDGET}")
    string(APPEND failures "the stub is ${over} bytes over its budget of ${BUDGET}\n")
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
