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

# The configuration a build's install and package take: CTest's -C
# (CONFIG=$<CONFIG>), which a multi-config build needs named; empty for a
# single-config build with no build type, which then has none to name.
set(config_arg)
set(cpack_config_arg)
if(CONFIG)
    set(config_arg --config ${CONFIG})
    set(cpack_config_arg -C ${CONFIG})
endif()

# tool_path(<dir> [ONLY <pattern>...] [HIDE <name>...]): makes <dir> a folder
# of links to the programs on PATH whose names match the glob patterns of
# ONLY (every program when none is given), leaving out those named in HIDE
# and their versioned names:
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
            # A name hidden hides its versioned ones too (clang-cl-14,
            # python3.11), which a find may take in its place.
            string(REGEX REPLACE "([-.]?[0-9]+)+$" "" unversioned "${name}")
            if(NOT name IN_LIST arg_HIDE AND NOT unversioned IN_LIST arg_HIDE AND NOT EXISTS ${dir}/${name})
                file(CREATE_LINK ${program} ${dir}/${name} SYMBOLIC)
            endif()
        endforeach()
    endforeach()
endfunction()

# The programs a build of the library needs and no more, as tool_path's ONLY
# patterns: CMake, make and Ninja, the compilers with their binutils (the
# cross ones by their GNU triplet's prefix), LLVM's tools (the import
# library; clang-cl, lld-link, llvm-rc) and Python (which mends lld-link's
# image), and for the Debian packages gzip and dpkg's tools
# (dpkg-shlibdeps, and the dpkg it asks; dpkg-deb, which packs the library's
# package again, and the tar it runs).
set(compiler_tools cmake cpack make ninja sh gcc g++ cc c++ as ld ld.bfd ar ranlib strip nm objdump objcopy readelf
    gzip tar dpkg dpkg-* clang clang-[0-9]* clang++* clang-cl* lld* llvm-* python3 *-linux-gnu-* *-w64-mingw32-*)

# unpack_package(<var> <archive> <dir>): unpacks the zip, tar.gz or .deb into
# <dir> (a .deb's data.tar inside it) and sets <var> to the sorted paths of
# every file and link in it, relative to the package's top folder (a zip's
# or tar.gz's WavDecoder-<version>-<system>/; a .deb's root), and <var>_TOP
# to that folder.
function(unpack_package var archive dir)
    file(REMOVE_RECURSE ${dir})
    if(archive MATCHES "[.]deb$")
        # An ar archive of debian-binary, control.tar.* and data.tar.*,
        # which libarchive reads as it reads the others.
        file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${dir}-ar)
        file(GLOB data ${dir}-ar/data.tar*)
        file(ARCHIVE_EXTRACT INPUT ${data} DESTINATION ${dir})
        file(REMOVE_RECURSE ${dir}-ar)
        set(top ${dir})
    else()
        file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${dir})
        file(GLOB top LIST_DIRECTORIES true ${dir}/WavDecoder-*)
    endif()
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${top} ${top}/*)
    list(SORT found)
    set(${var} ${found} PARENT_SCOPE)
    set(${var}_TOP ${top} PARENT_SCOPE)
endfunction()

# expect_same_bytes(<file> <other> <failure> [<success>]): stops with
# <failure> where the two files differ; else says <success>, if given, with
# the SHA-256 of their bytes.
function(expect_same_bytes file other failure)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${file} ${other} RESULT_VARIABLE differ)
    if(differ)
        message(FATAL_ERROR "${failure}")
    endif()
    if(ARGC GREATER 3)
        file(SHA256 ${file} digest)
        message(STATUS "${ARGV3}, SHA-256 ${digest}")
    endif()
endfunction()

# package_list(<var> <document> <name> [<placeholder> <value>]...):
# the paths of the document's list of what the package <name> holds: the
# first word of each line of the fenced block after the line
# "<!-- package: <name> -->", with each <placeholder> (such as <version>)
# replaced by its value. A path that ends in "/" names a folder.
function(package_list var document name)
    file(STRINGS ${document} lines)
    set(paths)
    set(state outside)
    foreach(line IN LISTS lines)
        if(state STREQUAL "outside" AND line STREQUAL "<!-- package: ${name} -->")
            set(state marker)
        elseif(state STREQUAL "marker")
            if(NOT line MATCHES "^```")
                message(FATAL_ERROR "${document}: the package list ${name} is not followed by a fenced block")
            endif()
            set(state inside)
        elseif(state STREQUAL "inside")
            if(line MATCHES "^```")
                set(state done)
            elseif(line MATCHES "^([^ ]+)")
                list(APPEND paths "${CMAKE_MATCH_1}")
            endif()
        endif()
    endforeach()
    if(NOT state STREQUAL "done" OR NOT paths)
        message(FATAL_ERROR "${document} has no list of what the package ${name} holds")
    endif()
    set(substitutions ${ARGN})
    while(substitutions)
        list(POP_FRONT substitutions placeholder value)
        list(TRANSFORM paths REPLACE "${placeholder}" "${value}")
    endwhile()
    set(${var} ${paths} PARENT_SCOPE)
endfunction()

# names_path(<var> <name> <path>): whether the list entry <name> names the
# packaged file <path>: the path itself, or a folder ("lib/cmake/WavDecoder/")
# that holds it.
function(names_path var name path)
    string(LENGTH "${name}" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(path STREQUAL name OR (name MATCHES "/$" AND start STREQUAL name))
        set(${var} TRUE PARENT_SCOPE)
    else()
        set(${var} FALSE PARENT_SCOPE)
    endif()
endfunction()

# expect_listed(<package> <list-name> <found> <named>): ends the script
# unless every path of <found> is named in <named> and every name of
# <named> names something in <found>.
function(expect_listed package list_name found named)
    set(unlisted ${found})
    set(missing ${named})
    foreach(path IN LISTS found)
        foreach(name IN LISTS named)
            names_path(match "${name}" "${path}")
            if(match)
                list(REMOVE_ITEM unlisted "${path}")
                list(REMOVE_ITEM missing "${name}")
            endif()
        endforeach()
    endforeach()
    if(unlisted OR missing)
        message(FATAL_ERROR "${package} against docs/packages.md's list \"${list_name}\":\n"
                "  held but not listed: ${unlisted}\n  listed but not held: ${missing}\n  holds: ${found}")
    endif()
    message(STATUS "${package}: every file is in docs/packages.md's list \"${list_name}\", and all it lists is there")
endfunction()
