# Checks the built library's image against what a host relies on:
#   cmake -DIMAGE=<file> -DFORMAT=elf -DNM=<nm> -DREADELF=<readelf> -P check-image.cmake
#   cmake -DIMAGE=<file> -DFORMAT=pe -DOBJDUMP=<objdump> -P check-image.cmake
# ELF: the dynamic symbol table defines exactly the eight entry points, the
# only NEEDED entry is the C library, and what is taken from it is the file
# calls, errno and nothing but what a compiler adds on its own (stack
# protector, fortified reads, memory moves): no allocator, no stdio, no
# threads, no C++ runtime. Those extras differ between distributions'
# default flags, 32- and 64-bit builds, glibc and musl.
# PE: the export table names exactly the eight entry points, the import
# table holds KERNEL32.dll with exactly its four file calls, and the image is
# hardened: relocatable (DYNAMIC_BASE, and on x86 a relocation table),
# NX-compatible, NO_SEH on x86 and HIGH_ENTROPY_VA on x64, no section both
# writable and executable, and a valid checksum.
cmake_minimum_required(VERSION 3.25)
set(entry_points ZOLNDecoder_CloseFile ZOLNDecoder_Decode ZOLNDecoder_GetBit ZOLNDecoder_GetChannel
    ZOLNDecoder_GetFrequency ZOLNDecoder_GetSampleLength ZOLNDecoder_OpenFile ZOLNDecoder_TestFile)

include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/pe-checksum.cmake)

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

# The little-endian unsigned integer of `bytes` bytes at `offset` of the
# image's hex dump.
function(read_le var offset bytes)
    set(value 0)
    math(EXPR last "${offset} + ${bytes} - 1")
    foreach(at RANGE ${last} ${offset} -1)
        math(EXPR hex_at "${at} * 2")
        string(SUBSTRING "${image_hex}" ${hex_at} 2 byte)
        math(EXPR value "(${value} << 8) | 0x${byte}")
    endforeach()
    set(${var} ${value} PARENT_SCOPE)
endfunction()

if(FORMAT STREQUAL "elf")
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
    list(LENGTH needed needed_count)
    fail_unless("the C library is the only NEEDED entry (${needed})" needed_count EQUAL 1 AND
                needed MATCHES "^(libc\\.so\\.[0-9.]+|libc\\.musl-.*\\.so\\.1)$")
elseif(FORMAT STREQUAL "pe")
    run_checked(headers ${OBJDUMP} -p ${IMAGE})
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" export_table "${headers}")
    string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_0-9@]+" exports "${export_table}")
    list(TRANSFORM exports REPLACE "^\\[ *[0-9]+\\] " "")
    expect("exports" "${exports}" ${entry_points})

    string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${headers}")
    list(TRANSFORM dlls REPLACE "DLL Name: " "")
    expect("DLLs imported" "${dlls}" KERNEL32.dll)
    string(REGEX MATCH "The Import Tables(.*)The Export Tables" import_table "${headers}")
    string(REGEX MATCHALL "\n\t[0-9a-f]+\t +[0-9]+  [A-Za-z0-9_]+" imports "${import_table}")
    list(TRANSFORM imports REPLACE "^.* ([A-Za-z0-9_]+)$" "\\1")
    expect("functions imported" "${imports}" CloseHandle CreateFileW ReadFile SetFilePointer)

    # The headers themselves, read from the file: the optional header's
    # magic says PE32 (x86) or PE32+ (x64), and the fields' offsets follow.
    file(READ ${IMAGE} image_hex HEX)
    read_le(pe 60 4)
    math(EXPR optional "${pe} + 24")
    read_le(magic ${optional} 2)
    if(magic EQUAL 0x20b)
        set(wanted_flags DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA)
        math(EXPR directories "${optional} + 112")
    elseif(magic EQUAL 0x10b)
        set(wanted_flags DYNAMIC_BASE NX_COMPAT NO_SEH)
        math(EXPR directories "${optional} + 96")
    else()
        message(FATAL_ERROR "${IMAGE}: optional header magic ${magic} is neither PE32 nor PE32+")
    endif()
    set(flag_DYNAMIC_BASE 0x40)
    set(flag_NX_COMPAT 0x100)
    set(flag_NO_SEH 0x400)
    set(flag_HIGH_ENTROPY_VA 0x20)
    math(EXPR at "${optional} + 70")
    read_le(characteristics ${at} 2)
    foreach(flag IN LISTS wanted_flags)
        math(EXPR set_bits "${characteristics} & ${flag_${flag}}")
        fail_unless("DllCharacteristics ${flag}" set_bits GREATER 0)
    endforeach()

    # Relocatable: the file header must not say the relocations were
    # stripped, and x86 code, which holds absolute addresses, needs its
    # relocation table (data directory 5). x64 code addresses relative to
    # the instruction, so an image with nothing to fix up has no table and
    # loads anywhere all the same.
    math(EXPR at "${pe} + 22")
    read_le(file_characteristics ${at} 2)
    math(EXPR stripped "${file_characteristics} & 0x1")
    fail_unless("relocations not stripped" stripped EQUAL 0)
    math(EXPR at "${directories} + 5 * 8 + 4")
    read_le(relocation_size ${at} 4)
    if(magic EQUAL 0x10b)
        fail_unless("a relocation table (${relocation_size} bytes)" relocation_size GREATER 0)
    else()
        message(STATUS "relocation table: ${relocation_size} bytes")
    endif()

    # The section table follows the optional header; each entry is 40 bytes
    # with its characteristics at 36. 0x20000000 executable, 0x80000000
    # writable.
    math(EXPR at "${pe} + 6")
    read_le(sections ${at} 2)
    math(EXPR at "${pe} + 20")
    read_le(optional_size ${at} 2)
    math(EXPR last "${sections} - 1")
    foreach(index RANGE ${last})
        math(EXPR at "${optional} + ${optional_size} + ${index} * 40 + 36")
        read_le(section_flags ${at} 4)
        math(EXPR write_execute "${section_flags} & 0xA0000000")
        math(EXPR both 0xA0000000)
        fail_unless("section ${index} is not both writable and executable" NOT write_execute EQUAL both)
    endforeach()

    # The checksum.
    pe_checksum(${IMAGE} checksum_offset stated computed)
    fail_unless("a valid checksum (stated ${stated}, computed ${computed})" stated EQUAL computed)
else()
    message(FATAL_ERROR "FORMAT must be elf or pe")
endif()
