# SPDX-License-Identifier: MIT
# The compilers and the toolchain's tools a configure will use, looked for
# before the languages are enabled when WAVDECODER_REQUIRE_ALL asks for the
# one message: a missing compiler is then named with every other missing
# tool, instead of alone in CMake's own error. The names are the toolchain file's or the command
# line's, else CC and CXX; with none of them CMake searches on its own, as
# a plain configure always lets it.
#   sets WAVDECODER_COMPILERS_FOUND
set(needs)
if(WAVDECODER_REQUIRE_ALL)
    # (the tool's variable, the environment's)
    set(environment_C_COMPILER CC)
    set(environment_CXX_COMPILER CXX)
    foreach(tool C_COMPILER CXX_COMPILER RC_COMPILER LINKER AR DLLTOOL)
        set(named "${CMAKE_${tool}}")
        if(NOT named AND environment_${tool})
            set(named "$ENV{${environment_${tool}}}")
        endif()
        separate_arguments(named UNIX_COMMAND "${named}")
        list(POP_FRONT named program)
        if(program)
            find_program(tool_${tool} NAMES ${program} NO_CACHE)
            list(APPEND needs tool_${tool} program:${program})
        endif()
    endforeach()
endif()
wavdecoder_part(WAVDECODER_COMPILERS_FOUND "the library" ${needs})
