# The three programs of the product (setup.exe, LTRemove.exe, the screen saver): their manifests,
# and after each link the check of their imports and their signature.

# lt_program_manifest(OUTPUT NAME DESCRIPTION LEVEL): writes the manifest of one of the three
# programs from resources/program.manifest.in: its identity, the rights it runs with (LEVEL:
# requireAdministrator or asInvoker) and the Windows versions it is written for.
#   setup.exe          requireAdministrator: it writes Program Files, the Windows folder, HKLM
#   LTRemove.exe       requireAdministrator: it removes what setup wrote, wherever it starts from
#   the screen saver   asInvoker: it runs in the user's session and writes only HKCU
function(lt_program_manifest output name description level)
    set(LT_VERSION_DOTTED ${LT_FILE_VERSION})  # LT_VERSION, the top CMakeLists.txt
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        set(LT_MANIFEST_ARCH amd64)
    else()
        set(LT_MANIFEST_ARCH x86)
    endif()
    set(LT_MANIFEST_NAME ${name})
    set(LT_MANIFEST_DESCRIPTION ${description})
    set(LT_MANIFEST_LEVEL ${level})
    configure_file(${LT_SOURCE_DIR}/resources/program.manifest.in ${output} @ONLY)
endfunction()

# lt_finish_program(TARGET DESCRIPTION): after each link, fails the build when the program
# imports a DLL that is no KnownDLL (tools/check-program-imports.sh), then signs it in place
# (tools/signing/sign-program.sh: the test certificate, or the vendor's when LT_SIGN_PKCS12 is
# set as the build runs). Whatever reads the program after its link sees it signed (the copies
# into the payload), but for steps added to the same target before this call (the stub's size
# check, which measures the program's own bytes).
function(lt_finish_program target description)
    find_program(LT_OSSLSIGNCODE osslsigncode)
    if(NOT LT_OSSLSIGNCODE)
        message(FATAL_ERROR "osslsigncode signs the Windows programs: tools/install-deps.sh "
                            "installs it")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND bash ${LT_SOURCE_DIR}/tools/check-program-imports.sh ${CMAKE_OBJDUMP}
                $<TARGET_FILE:${target}>
        COMMAND bash ${LT_SOURCE_DIR}/tools/signing/sign-program.sh $<TARGET_FILE:${target}>
                "${description}"
        VERBATIM)
endfunction()

# lt_check_program_size(TARGET BUDGET [PAYLOAD ARCHIVE]): in the release, after each link, prints
# the program's sections and its size beside BUDGET (the size report), then fails the build when
# the program (for setup.exe: its stub, the program less the payload ARCHIVE) passes BUDGET or
# when its link took in the runtime's error paths (tools/cmake/CheckProgramSize.cmake). The
# link map, TARGET.map beside the program, tells what each part of the runtime brought in. Called
# before lt_finish_program: the size is the program's own bytes, without the signature.
function(lt_check_program_size target budget)
    cmake_parse_arguments(ARG "" "PAYLOAD" "" ${ARGN})
    if(NOT LT_IS_RELEASE)
        return()
    endif()
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    target_link_options(${target} PRIVATE -Wl,-Map=${map})
    set(sizeReport ${LT_NATIVE_BUILD}/tests/bench/setup_size_report)
    if(LT_NATIVE_BUILD AND EXISTS ${sizeReport})
        add_custom_command(TARGET ${target} POST_BUILD
                           COMMAND ${sizeReport} --budget ${budget} $<TARGET_FILE:${target}>
                           VERBATIM)
    endif()
    set(payloadArgument "")
    if(ARG_PAYLOAD)
        set(payloadArgument -DPAYLOAD=${ARG_PAYLOAD})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> ${payloadArgument}
                -DMAP=${map} -DBUDGET=${budget}
                -P ${LT_SOURCE_DIR}/tools/cmake/CheckProgramSize.cmake
        VERBATIM)
endfunction()
