# SPDX-License-Identifier: MIT
# The import library a host links against, WavDecoder.lib, as a
# Microsoft-format short import library made from WavDecoder.def by LLVM's
# dlltool. Every Windows linker takes one at its defaults: MSVC's link and
# lld-link (with /SAFESEH on x86, which GNU ld's import objects fail, as
# they carry no SEH marker) and GNU ld. On x86 each entry is the
# cdecl-decorated symbol (_ZOLNDecoder_TestFile) importing the undecorated
# exported name.
#
#   wavdecoder_import_library(<target> <def file> <machine>)
#
# replaces the import library the linker wrote for <target> with one made
# from <def file>, for <machine> as llvm-dlltool names it: i386,
# i386:x86-64 or arm64, with the llvm-dlltool that cmake/tools.cmake found.

function(wavdecoder_import_library target def machine)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${WAVDECODER_LLVM_DLLTOOL} -m ${machine} -d ${def} -l $<TARGET_LINKER_FILE:${target}>
        VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${def})
endfunction()
