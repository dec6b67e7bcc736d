# SPDX-License-Identifier: MIT
# LLVM's tools (clang-cl, lld-link, llvm-dlltool, llvm-lib, llvm-rc) of no
# one release: under their own names first, then under the versioned names
# that Debian and others install side by side (clang-cl-14), the newest
# release first. A toolchain file may include this file on its own.
#   wavdecoder_find_llvm_tool(<var> <name>)
#       sets the cache entry <var> to the tool's path, or <var>-NOTFOUND
function(wavdecoder_find_llvm_tool var name)
    find_program(${var} NAMES ${name} DOC "LLVM's ${name}")
    if(${var})
        return()
    endif()
    set(versioned)
    file(TO_CMAKE_PATH "$ENV{PATH}" folders)
    foreach(folder IN LISTS folders)
        file(GLOB found LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/${name}-[0-9]*")
        list(FILTER found INCLUDE REGEX "^${name}-[0-9]+([.][0-9]+)*([.]exe)?$")
        list(TRANSFORM found REPLACE "[.]exe$" "")
        list(APPEND versioned ${found})
    endforeach()
    if(versioned)
        list(REMOVE_DUPLICATES versioned)
        list(SORT versioned COMPARE NATURAL ORDER DESCENDING)
        find_program(${var} NAMES ${versioned} DOC "LLVM's ${name}")
    endif()
endfunction()
