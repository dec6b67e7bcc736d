# SPDX-License-Identifier: MIT
# What the library's build takes from the compiler it is given, whatever
# toolchain file, name or machine gave it: the compiler's own predefined
# macros say which machine it builds for (CMAKE_SYSTEM_PROCESSOR is only
# what a toolchain file or the host says: CMake reports AMD64 for a 32-bit
# MinGW build on 64-bit Windows), and the linker is asked which of the
# options it takes that not every linker does.
#
# On Windows:
#   WAVDECODER_ARCH             the machine as link.exe names it: x86, x64
#                               or arm64 (stdcall names and the entry point
#                               _DllMain@12 on x86 alone)
#   WAVDECODER_DLLTOOL_MACHINE  the same as dlltool names it: i386,
#                               i386:x86-64 or arm64
#   WAVDECODER_MSVC_TARGET      clang's target for an MSVC host of that
#                               machine (a consumer built with clang-cl)
# Elsewhere:
#   WAVDECODER_LINK_OPTIONS     those of the shared library's link options
#                               that this linker takes: GNU ld's and lld's
#                               --as-needed, --no-undefined, -z relro and
#                               -z now, which macOS's and some BSDs' lack
#   WAVDECODER_LINK_STRIPS      whether it takes -s (strip as it links)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

if(WIN32)
    set(WAVDECODER_ARCH "")
    # (machine, dlltool's name, clang's processor, the macros GNU-like and
    # MSVC-like compilers predefine for it)
    foreach(machine IN ITEMS "x86|i386|i686|__i386__|_M_IX86" "x64|i386:x86-64|x86_64|__x86_64__|_M_X64"
                             "arm64|arm64|arm64|__aarch64__|_M_ARM64")
        string(REPLACE "|" ";" fields "${machine}")
        list(POP_FRONT fields arch dlltool_machine processor)
        list(JOIN fields ") || defined(" macros)
        set(CMAKE_REQUIRED_QUIET ON)
        check_cxx_source_compiles("#if !(defined(${macros}))\n#error not ${arch}\n#endif\nint main() { return 0; }"
                                  WAVDECODER_COMPILER_TARGETS_${arch})
        unset(CMAKE_REQUIRED_QUIET)
        if(WAVDECODER_COMPILER_TARGETS_${arch})
            set(WAVDECODER_ARCH ${arch})
            set(WAVDECODER_DLLTOOL_MACHINE ${dlltool_machine})
            set(WAVDECODER_MSVC_TARGET ${processor}-pc-windows-msvc)
            break()
        endif()
    endforeach()
    if(NOT WAVDECODER_ARCH)
        message(FATAL_ERROR "WavDecoder.dll is built for x86, x64 and ARM64; ${CMAKE_CXX_COMPILER} predefines the "
                            "macros of none of them")
    endif()
    message(STATUS "WavDecoder.dll for ${WAVDECODER_ARCH}, as ${CMAKE_CXX_COMPILER} predefines it")
else()
    set(WAVDECODER_LINK_OPTIONS)
    foreach(option -Wl,--as-needed -Wl,--no-undefined -Wl,-z,relro -Wl,-z,now)
        string(MAKE_C_IDENTIFIER "WAVDECODER_LINKER_TAKES${option}" takes)
        check_linker_flag(C ${option} ${takes})
        if(${takes})
            list(APPEND WAVDECODER_LINK_OPTIONS ${option})
        endif()
    endforeach()
    check_linker_flag(C -s WAVDECODER_LINK_STRIPS)
endif()
