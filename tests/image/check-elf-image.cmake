# SPDX-License-Identifier: MIT
# Checks the built Linux library's image against what a host relies on: the
# dynamic symbol table defines exactly the eight entry points, the only
# NEEDED entry is the C library, and what is taken from it is the file
# calls, errno and nothing but what a compiler adds on its own (stack
# protector, fortified reads, memory moves): no allocator, no stdio, no
# threads, no C++ runtime. Those extras differ between distributions'
# default flags, 32- and 64-bit builds, glibc and musl. (The DLL's promises
# are checked by pe-image.py.)
#   cmake -DIMAGE=<file> -DNM=<nm> -DREADELF=<readelf> -P check-elf-image.cmake
cmake_minimum_required(VERSION 3.25)
set(entry_points ZOLNDecoder_CloseFile ZOLNDecoder_Decode ZOLNDecoder_GetBit ZOLNDecoder_GetChannel
    ZOLNDecoder_GetFrequency ZOLNDecoder_GetSampleLength ZOLNDecoder_OpenFile ZOLNDecoder_TestFile)

include(${CMAKE_CURRENT_LIST_DIR}/../script-helpers.cmake)

function(expect what actual)
    list(SORT actual)
    set(wanted ${ARGN})
    list(SORT wanted)
    if(NOT "${actual}" STREQUAL "${wanted}")
        message(FATAL_ERROR "${what}:\n  found  ${actual}\n  wanted ${wanted}")
    endif()
    message(STATUS "${what}: ${actual}")
endfunction()

# fail_unless(<what> <condition>...): ends the check unless the condition
# (as if() takes it) holds.
function(fail_unless what)
    if(NOT (${ARGN}))
        message(FATAL_ERROR "${IMAGE}: not so: ${what}")
    endif()
    message(STATUS "${what}: yes")
endfunction()

run_checked(defined ${NM} -D --defined-only --format=posix ${IMAGE})
string(REGEX MATCHALL "(^|\n)[^ \n]+ [TDBRVW]" exports "${defined}")
list(TRANSFORM exports REPLACE "^\n?([^ ]+) .$" "\\1")
expect("exports" "${exports}" ${entry_points})

run_checked(undefined ${NM} -D --undefined-only --format=posix ${IMAGE})
string(REGEX MATCHALL "(^|\n)[^ \n]+ U" imports "${undefined}")
list(TRANSFORM imports REPLACE "^\n?([^ @]+)(@[^ ]*)? U$" "\\1")
set(file_calls open open64 __open_2 __open64_2 read __read_chk lseek lseek64 close)
set(compiler_added __errno_location __stack_chk_fail __stack_chk_fail_local __stack_chk_guard memcpy memmove
    memset)
set(unexpected ${imports})
list(REMOVE_ITEM unexpected ${file_calls} ${compiler_added})
expect("functions imported beyond the file calls, errno and compiler helpers" "${unexpected}")
foreach(needed_call read close)
    fail_unless("imports ${needed_call}" needed_call IN_LIST imports)
endforeach()
message(STATUS "functions imported: ${imports}")

run_checked(dynamic ${READELF} -d ${IMAGE})
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
list(TRANSFORM needed REPLACE "Shared library: \\[(.+)\\]" "\\1")
# The C library; and where the stack protector's guard is a variable of the
# dynamic loader (glibc on some 64-bit Arm machines), a hardened build names
# that loader too.
set(libc "libc\\.so\\.[0-9.]+|libc\\.musl-.*\\.so\\.1")
set(allowed "${libc}")
if("__stack_chk_guard" IN_LIST imports)
    string(APPEND allowed "|ld-linux-[a-z0-9_-]+\\.so\\.[0-9]+")
endif()
set(others ${needed})
list(FILTER others EXCLUDE REGEX "^(${allowed})$")
expect("NEEDED entries beyond the C library" "${others}")
set(c_library ${needed})
list(FILTER c_library INCLUDE REGEX "^(${libc})$")
list(LENGTH c_library c_library_count)
fail_unless("the C library is NEEDED once (${needed})" c_library_count EQUAL 1)
