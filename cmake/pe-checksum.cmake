# The PE image checksum, for the image check and for the linkers that do not
# write it. The sum: the file's 16-bit little-endian words added with
# end-around carry, the checksum field itself taken as 0, plus the file's
# length in bytes. The field lies 64 bytes into the optional header, at the
# same place in PE32 and PE32+.
#   pe_checksum(<image> <offset var> <stated var> <computed var>)
function(pe_checksum image offset_var stated_var computed_var)
    file(READ ${image} hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    # e_lfanew, the PE header's offset, at 60; the optional header 24 on.
    string(SUBSTRING "${hex}" 120 8 lfanew)
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" lfanew "${lfanew}")
    math(EXPR offset "${lfanew} + 24 + 64")
    math(EXPR hex_at "${offset} * 2")
    string(SUBSTRING "${hex}" ${hex_at} 8 stated)
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" stated "${stated}")
    math(EXPR stated "${stated}")

    string(SUBSTRING "${hex}" 0 ${hex_at} before)
    math(EXPR after_at "${hex_at} + 8")
    string(SUBSTRING "${hex}" ${after_at} -1 after)
    set(words "${before}00000000${after}")
    if(size MATCHES "[13579]$")
        string(APPEND words "00")  # an odd length ends with a half word
    endif()
    string(REGEX REPLACE "(..)(..)" "0x\\2\\1;" words "${words}")
    set(sum 0)
    foreach(word IN LISTS words)
        if(word)
            math(EXPR sum "${sum} + ${word}")
            math(EXPR sum "(${sum} & 0xFFFF) + (${sum} >> 16)")
        endif()
    endforeach()
    math(EXPR computed "((${sum} & 0xFFFF) + (${sum} >> 16)) + ${size}")
    set(${offset_var} ${offset} PARENT_SCOPE)
    set(${stated_var} ${stated} PARENT_SCOPE)
    set(${computed_var} ${computed} PARENT_SCOPE)
endfunction()
