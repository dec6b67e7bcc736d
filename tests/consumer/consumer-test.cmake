# SPDX-License-Identifier: MIT
# The consumer tests: install this build into a temporary prefix, then build
# tests/consumer against it and run it on the example WAV.
#   cmake -DSTEP=install  -DBUILD_DIR=<build> -DCONFIG=<configuration> -DWORK=<dir> -P consumer-test.cmake
#   cmake -DSTEP=cmake    -DWORK=<dir> -DSOURCE_DIR=<src> -DEXAMPLE=<wav>
#         [-DTOOLCHAIN=<file> -DEMULATOR=<wine>] [-DPREFIX=<prefix>] -P consumer-test.cmake
#   cmake -DSTEP=pkg-config -DWORK=<dir> -DSOURCE_DIR=<src> -DEXAMPLE=<wav> -DCC=<compiler>
#         [-DEMULATOR=<qemu>] -P consumer-test.cmake
#   cmake -DSTEP=runtime  -DBUILD_DIR=<build> -DCONFIG=<configuration> -DWORK=<dir> -DEXAMPLE=<wav> [-DEMULATOR=<qemu>] -P consumer-test.cmake
#         (the Runtime and Wavinfo components alone, as a host ships them: wavinfo runs)
# and against the Windows zip as a host developer unpacks it (in <dir>/zip):
#   cmake -DSTEP=unpack   -DCPACK_CONFIG=<CPackConfig.cmake> -DWORK=<dir> -P consumer-test.cmake
#   cmake -DSTEP=link-gnu -DWORK=<dir> -DSOURCE_DIR=<src> -DEXAMPLE=<wav> -DCC=<mingw-w64 gcc>
#         -DNM=<nm> -DEMULATOR=<wine> -P consumer-test.cmake
#   cmake -DSTEP=link-msvc -DWORK=<dir> -DSOURCE_DIR=<src> -DEXAMPLE=<wav> -DMACHINE=x86|x64|arm64
#         -DTARGET=<clang's target> -DDLLTOOL_MACHINE=<dlltool's machine> -DCLANG_CL=<clang-cl>
#         -DLLD_LINK=<lld-link> -DDLLTOOL=<llvm-dlltool> -DNM=<nm> [-DEMULATOR=<wine>] -P consumer-test.cmake
#         (a host with no C runtime, linked by lld-link at its defaults, /SAFESEH on x86;
#         run under the emulator when one is named)
# and as a project that builds WavDecoder as its own part, the way
# docs/integrating.md prints it (HOW: add-subdirectory or fetchcontent), on a
# PATH of compilers alone, with no build type named; for Windows the
# project's DLL passes the image check (ARCH, VERSION) and equals IMAGE,
# when given: the tested DLL of a Release build:
#   cmake -DSTEP=vendored -DHOW=<how> -DWORK=<dir> -DSOURCE_DIR=<src> -DEXAMPLE=<wav> -DPYTHON=<python3>
#         [-DTOOLCHAIN=<file> -DEMULATOR=<wine> -DARCH=<x86> -DVERSION=<x.y.z> [-DIMAGE=<dll>]] -P consumer-test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../script-helpers.cmake)

# The install prefix; for STEP=cmake, PREFIX may name another (an
# unpacked zip).
set(prefix ${WORK}/prefix)
if(PREFIX)
    set(prefix ${PREFIX})
endif()
set(expected "22050 Hz, 16 bits, 2 channels, 33075 frames, 132300 bytes")

function(expect_report)
    if(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "the consumer printed:\n${output}\nwanted:\n${expected}")
    endif()
    message(STATUS "${output}")
endfunction()

# expect_imports(<object> <nm>): a Windows host's object file, compiled
# against WavDecoder.h as a host that links WavDecoder.lib compiles it,
# calls the entry points through the import table's pointers: it refers
# to __imp_ZOLNDecoder_... (__imp__ZOLNDecoder_... on x86), and to no entry
# point by its bare name, which a call through a linker-made jump would.
function(expect_imports object nm)
    run_checked(symbols ${nm} ${object})
    string(REGEX MATCHALL "[^ \n]*ZOLNDecoder_[A-Za-z]+" referred "${symbols}")
    set(imported ${referred})
    list(FILTER imported INCLUDE REGEX "^__imp__?ZOLNDecoder_")
    set(bare ${referred})
    list(FILTER bare EXCLUDE REGEX "^__imp_")
    if(NOT imported OR bare)
        message(FATAL_ERROR "${object} refers to [${bare}] by bare name and imports [${imported}]: "
                            "wanted the entry points through __imp_ pointers alone. ${nm} lists:\n${symbols}")
    endif()
    message(STATUS "${object} imports ${imported}")
endfunction()

# The nm of a nested build, from its cache.
function(build_nm var build)
    file(STRINGS ${build}/CMakeCache.txt nm REGEX "^CMAKE_NM:")
    string(REGEX REPLACE "^[^=]*=" "" nm "${nm}")
    set(${var} ${nm} PARENT_SCOPE)
endfunction()

# run_host(<build> <target>): the host a nested build made, checked to
# import (on Windows), run on the example, its report as wanted.
function(run_host build target)
    find_program(program NAMES ${target} ${target}.exe PATHS ${build} NO_DEFAULT_PATH REQUIRED)
    if(program MATCHES "[.]exe$")
        build_nm(nm ${build})
        expect_imports(${build}/CMakeFiles/${target}.dir/${target}.c.obj ${nm})
    endif()
    run_checked(output ${EMULATOR} ${program} ${EXAMPLE})
    expect_report()
endfunction()

if(STEP STREQUAL "install")
    file(REMOVE_RECURSE ${WORK})
    run_checked(output ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_arg})
elseif(STEP STREQUAL "cmake")
    set(build ${WORK}/cmake)
    # As docs/integrating.md says: the prefix natively. A cross toolchain
    # may confine package searches to its roots: the project's own files
    # add the prefix given as a root to theirs; with any other file (a
    # user's, which may set the roots itself) the package folder is named.
    set(where -DCMAKE_PREFIX_PATH=${prefix})
    if(TOOLCHAIN)
        get_filename_component(toolchain_dir ${TOOLCHAIN} DIRECTORY)
        get_filename_component(toolchain_dir ${toolchain_dir} REALPATH)
        get_filename_component(project_dir ${SOURCE_DIR}/cmake REALPATH)
        file(GLOB package_dir ${prefix}/lib*/cmake/WavDecoder)
        set(where -DWavDecoder_DIR=${package_dir})
        if(toolchain_dir STREQUAL project_dir)
            set(where -DCMAKE_FIND_ROOT_PATH=${prefix})
        endif()
    endif()
    run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${build} ${toolchain_arg} ${where})
    run_checked(output ${CMAKE_COMMAND} --build ${build})
    run_host(${build} consumer)
elseif(STEP STREQUAL "pkg-config")
    # lib/ or, under a multiarch prefix (/usr), lib/<triplet>/.
    file(GLOB pc_dir ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
    list(JOIN pc_dir ":" pc_dir)
    set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
    run_checked(output pkg-config --cflags --libs wavdecoder)
    separate_arguments(flags UNIX_COMMAND "${output}")
    file(MAKE_DIRECTORY ${WORK}/pkg-config)
    run_checked(output ${CC} -std=c99 -Wall -Wextra -Werror ${SOURCE_DIR}/tests/consumer/consumer.c ${flags}
        -o ${WORK}/pkg-config/consumer)
    file(GLOB lib_dir ${prefix}/lib ${prefix}/lib/*-linux-gnu)
    list(JOIN lib_dir ":" lib_dir)
    set(ENV{LD_LIBRARY_PATH} "${lib_dir}")
    run_checked(output ${EMULATOR} ${WORK}/pkg-config/consumer ${EXAMPLE})
    expect_report()
elseif(STEP STREQUAL "runtime")
    set(runtime ${WORK}/runtime)
    file(REMOVE_RECURSE ${runtime})
    foreach(component Runtime Wavinfo)
        run_checked(output ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${runtime} --component ${component}
                    ${config_arg})
    endforeach()
    file(GLOB development ${runtime}/include ${runtime}/lib*/libWavDecoder.so ${runtime}/lib*/cmake)
    if(development)
        message(FATAL_ERROR "the Runtime component installs development files: ${development}")
    endif()
    run_checked(output ${EMULATOR} ${runtime}/bin/wavinfo ${EXAMPLE})
    set(expected "sample rate  22050 Hz")
    expect_report()
elseif(STEP STREQUAL "unpack")
    file(REMOVE_RECURSE ${WORK})
    run_checked(output cpack --config ${CPACK_CONFIG} -B ${WORK}/cpack)
    file(GLOB archive ${WORK}/cpack/*.zip)
    file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${WORK}/unpacked)
    file(GLOB top ${WORK}/unpacked/WavDecoder-*)
    file(RENAME ${top} ${WORK}/zip)
elseif(STEP STREQUAL "link-gnu" OR STEP STREQUAL "link-msvc")
    set(zip ${WORK}/zip)
    set(build ${WORK}/${STEP})
    file(REMOVE_RECURSE ${build})
    file(COPY ${zip}/bin/WavDecoder.dll DESTINATION ${build})
    if(STEP STREQUAL "link-gnu")
        # mingw-w64's gcc and GNU ld, with the program's C runtime linked in.
        set(program ${build}/consumer.exe)
        run_checked(output ${CC} -std=c99 -Wall -Wextra -Werror -I${zip}/include -c
                    ${SOURCE_DIR}/tests/consumer/consumer.c -o ${build}/consumer.o)
        expect_imports(${build}/consumer.o ${NM})
        run_checked(output ${CC} ${build}/consumer.o ${zip}/lib/WavDecoder.lib -static -o ${program})
    else()
        # clang-cl and lld-link: no C runtime here, so the host calls
        # KERNEL32 alone, through an import library of the functions it
        # calls. lld-link takes /SAFESEH by default on x86; it is named so
        # that the link fails if any input lacks the SEH marker.
        set(program ${build}/bare-host.exe)
        set(kernel_def ${SOURCE_DIR}/tests/consumer/kernel32.def)
        set(seh)
        if(MACHINE STREQUAL "x86")
            set(kernel_def ${SOURCE_DIR}/tests/consumer/kernel32-stdcall.def)
            set(seh /SAFESEH)
        endif()
        run_checked(output ${DLLTOOL} -m ${DLLTOOL_MACHINE} -k -d ${kernel_def} -l ${build}/kernel32.lib)
        # "--" before the source: clang-cl reads a leading "/" as an option.
        run_checked(output ${CLANG_CL} --target=${TARGET} /nologo /W4 /WX /O1 /GS- /Zl /clang:-ffreestanding
                    /c -I${zip}/include /Fo${build}/bare-host.obj -- ${SOURCE_DIR}/tests/consumer/bare-host.c)
        expect_imports(${build}/bare-host.obj ${NM})
        run_checked(output ${LLD_LINK} /nologo /MACHINE:${MACHINE} ${seh} /SUBSYSTEM:CONSOLE /ENTRY:HostMain
                    /NODEFAULTLIB ${build}/bare-host.obj ${zip}/lib/WavDecoder.lib ${build}/kernel32.lib
                    /OUT:${program})
    endif()
    if(NOT EMULATOR)
        # No loader for this machine here (ARM64): the link is the test.
        message(STATUS "linked ${program}")
        return()
    endif()
    execute_process(COMMAND ${EMULATOR} ${program} ${EXAMPLE} WORKING_DIRECTORY ${build}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(failed)
        message(FATAL_ERROR "${program} failed (${failed}):\n${output}${errors}")
    endif()
    expect_report()
elseif(STEP STREQUAL "vendored")
    file(REMOVE_RECURSE ${WORK})
    set(host ${WORK}/host)
    run_checked(output ${PYTHON} ${SOURCE_DIR}/scripts/readme-examples.py write ${WORK}/examples
                ${SOURCE_DIR}/README.md ${SOURCE_DIR}/docs/integrating.md -- ${HOW}/CMakeLists.txt)
    file(COPY ${WORK}/examples/${HOW}/CMakeLists.txt DESTINATION ${host})
    file(COPY_FILE ${SOURCE_DIR}/tests/consumer/consumer.c ${host}/host.c)
    if(HOW STREQUAL "add-subdirectory")
        file(MAKE_DIRECTORY ${host}/external)
        file(CREATE_LINK ${SOURCE_DIR} ${host}/external/WavDecoder SYMBOLIC)
        set(how_args)
    else()
        # The checkout stands in for the repository: no download.
        set(how_args -DFETCHCONTENT_SOURCE_DIR_WAVDECODER=${SOURCE_DIR})
    endif()
    set(full_path "$ENV{PATH}")
    tool_path(${WORK}/path ONLY ${compiler_tools})
    set(ENV{PATH} ${WORK}/path)
    set(build ${WORK}/build)
    run_checked(output ${CMAKE_COMMAND} -S ${host} -B ${build} ${toolchain_arg} ${how_args})
    run_checked(output ${CMAKE_COMMAND} --build ${build})
    set(ENV{PATH} "${full_path}")
    # Nothing that only WavDecoder's tests, benchmark or wavinfo use was
    # looked for.
    file(STRINGS ${build}/CMakeCache.txt looked_for
         REGEX "^(GTest_DIR|Python3_EXECUTABLE|WAVDECODER_(SOX|MCS|MONO|VALGRIND)|benchmark_DIR|ZLIB_INCLUDE_DIR)[:=]")
    if(looked_for)
        message(FATAL_ERROR "the project's configure looked for WavDecoder's test tools: ${looked_for}")
    endif()
    run_host(${build} host)
    if(ARCH)
        # The DLL beside host.exe keeps every promise of the image, and is
        # the tested Release build's DLL: the same file.
        run_checked(output ${PYTHON} ${SOURCE_DIR}/cmake/pe-image.py check ${build}/WavDecoder.dll ${ARCH} ${VERSION})
    endif()
    if(IMAGE)
        expect_same_bytes(${IMAGE} ${build}/WavDecoder.dll "${build}/WavDecoder.dll differs from the tested ${IMAGE}")
    endif()

    # (option, what the install holds then: host alone, or WavDecoder's too)
    foreach(asked OFF ON)
        run_checked(output ${CMAKE_COMMAND} -DWAVDECODER_INSTALL=${asked} ${build})
        run_checked(output ${CMAKE_COMMAND} --install ${build} --prefix ${WORK}/prefix-${asked})
        file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK}/prefix-${asked} ${WORK}/prefix-${asked}/*)
        list(FILTER installed EXCLUDE REGEX "^bin/host(\\.exe)?$")
        if(asked AND NOT "include/WavDecoder.h" IN_LIST installed)
            message(FATAL_ERROR "with WAVDECODER_INSTALL=ON the install holds only:\n  ${installed}")
        elseif(NOT asked AND installed)
            message(FATAL_ERROR "the project's install holds files of WavDecoder's:\n  ${installed}")
        endif()
        message(STATUS "WAVDECODER_INSTALL=${asked}: beside host, the install holds [${installed}]")
    endforeach()
    # What WAVDECODER_INSTALL=ON installs is a program that runs as it lies.
    find_program(installed_host NAMES host host.exe PATHS ${WORK}/prefix-ON/bin NO_DEFAULT_PATH NO_CACHE REQUIRED)
    run_checked(output ${EMULATOR} ${installed_host} ${EXAMPLE})
    expect_report()
    if(EXISTS ${build}/CPackConfig.cmake)
        message(FATAL_ERROR "WavDecoder set up CPack in the project: ${build}/CPackConfig.cmake")
    endif()
    # Kept for a look when the test fails; gone when it passes.
    file(REMOVE_RECURSE ${WORK})
else()
    message(FATAL_ERROR "STEP must be install, cmake, pkg-config, runtime, unpack, link-gnu, link-msvc or vendored")
endif()
