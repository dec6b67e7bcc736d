# Checks the built library's image against what a host relies on:
#   cmake -DIMAGE=<file> -DFORMAT=elf -DNM=<nm> -DREADELF=<readelf> -P check-image.cmake
#   cmake -DIMAGE=<file> -DFORMAT=pe -DOBJDUMP=<objdump> -P check-image.cmake
# ELF: the dynamic symbol table defines exactly the eight entry points, the
# only NEEDED entry is libc.so.6, and the only functions taken from it are
# the four file calls and errno (so no allocator, no stdio, no C++ runtime).
# PE: the export table names exactly the eight entry points, and the import
# table holds KERNEL32.dll with exactly its four file calls.
set(entry_points ZOLNDecoder_CloseFile ZOLNDecoder_Decode ZOLNDecoder_GetBit ZOLNDecoder_GetChannel
    ZOLNDecoder_GetFrequency ZOLNDecoder_GetSampleLength ZOLNDecoder_OpenFile ZOLNDecoder_TestFile)

include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

function(expect what actual)
    list(SORT actual)
    set(wanted ${ARGN})
    list(SORT wanted)
    if(NOT actual STREQUAL wanted)
        message(FATAL_ERROR "${what}:\n  found  ${actual}\n  wanted ${wanted}")
    endif()
    message(STATUS "${what}: ${actual}")
endfunction()

if(FORMAT STREQUAL "elf")
    run_checked(defined ${NM} -D --defined-only --format=posix ${IMAGE})
    string(REGEX MATCHALL "(^|\n)[^ \n]+ [TDBRVW]" exports "${defined}")
    list(TRANSFORM exports REPLACE "^\n?([^ ]+) .$" "\\1")
    expect("exports" "${exports}" ${entry_points})

    run_checked(undefined ${NM} -D --undefined-only --format=posix ${IMAGE})
    string(REGEX MATCHALL "(^|\n)[^ \n]+ U" imports "${undefined}")
    list(TRANSFORM imports REPLACE "^\n?([^ @]+)(@[^ ]*)? U$" "\\1")
    expect("functions imported" "${imports}" __errno_location close lseek64 open64 read)

    run_checked(dynamic ${READELF} -d ${IMAGE})
    string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
    list(TRANSFORM needed REPLACE "Shared library: \\[(.+)\\]" "\\1")
    expect("NEEDED" "${needed}" libc.so.6)
elseif(FORMAT STREQUAL "pe")
    run_checked(headers ${OBJDUMP} -p ${IMAGE})
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(.*)PE File Base Relocations" export_table "${headers}")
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
else()
    message(FATAL_ERROR "FORMAT must be elf or pe")
endif()
