# SPDX-License-Identifier: MIT
# What the check scripts (cmake -P) share.
cmake_minimum_required(VERSION 3.25)  # IN_LIST, and quoted arguments are strings

# run_checked(<var> <command>...): runs the command and leaves its standard
# output in <var>; when it fails, ends the script with all it printed.
function(run_checked var)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    if(failed)
        message(FATAL_ERROR "${ARGN}\n${out}${errors}")
    endif()
    set(${var} "${out}" PARENT_SCOPE)
endfunction()

# A nested configure's toolchain argument: empty unless TOOLCHAIN names one.
set(toolchain_arg)
if(TOOLCHAIN)
    set(toolchain_arg -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()

# tool_path(<dir> [ONLY <pattern>...] [HIDE <name>...]): makes <dir> a folder
# of links to the programs on PATH whose names match the glob patterns of
# ONLY (every program when none is given), leaving out those named in HIDE:
# a PATH for a run on a machine that lacks some tools.
function(tool_path dir)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ONLY;HIDE")
    if(NOT arg_ONLY)
        # Not "*": a CMake list cannot hold "[" (the test command) as an
        # item, as it brackets the items after it; no build runs it.
        set(arg_ONLY "[A-Za-z0-9_]*")
    endif()
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    string(REPLACE ":" ";" folders "$ENV{PATH}")
    foreach(folder IN LISTS folders)
        list(TRANSFORM arg_ONLY PREPEND ${folder}/ OUTPUT_VARIABLE patterns)
        file(GLOB programs LIST_DIRECTORIES false ${patterns})
        foreach(program IN LISTS programs)
            get_filename_component(name ${program} NAME)
            if(NOT name IN_LIST arg_HIDE AND NOT EXISTS ${dir}/${name})
                file(CREATE_LINK ${program} ${dir}/${name} SYMBOLIC)
            endif()
        endforeach()
    endforeach()
endfunction()

# The programs a build of the library needs and no more, as tool_path's ONLY
# patterns: CMake, make and Ninja, the native and mingw-w64 compilers with their
# binutils, LLVM's tools (the import library; clang-cl, lld-link, llvm-rc)
# and Python (which mends lld-link's image).
set(compiler_tools cmake cpack make ninja sh gcc g++ cc c++ as ld ld.bfd ar ranlib strip nm objdump objcopy readelf
    x86_64-linux-gnu-* i686-w64-mingw32-* x86_64-w64-mingw32-* clang clang-[0-9]* clang++* clang-cl* lld* llvm-* python3)
