# Writes the PE checksum into a DLL that a linker left without one (LLVM
# 14's lld-link has no /RELEASE). The four bytes are written in place with
# printf and dd, so this runs where a POSIX shell is (the clang-cl cross
# build); MSVC's own linker writes the field itself.
#   cmake -DIMAGE=<dll> -P set-pe-checksum.cmake
include(${CMAKE_CURRENT_LIST_DIR}/pe-checksum.cmake)
pe_checksum(${IMAGE} offset stated computed)
set(bytes "")
foreach(shift 0 8 16 24)
    math(EXPR byte "(${computed} >> ${shift}) & 0xFF")
    math(EXPR high "${byte} / 64")
    math(EXPR middle "(${byte} / 8) % 8")
    math(EXPR low "${byte} % 8")
    string(APPEND bytes "\\${high}${middle}${low}")
endforeach()
execute_process(COMMAND printf "${bytes}"
                COMMAND dd of=${IMAGE} bs=1 seek=${offset} conv=notrunc status=none
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not write the checksum into ${IMAGE}")
endif()
