# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model),
# tests run under 64-bit Wine (Debian's wine64, which installs its loader
# outside PATH).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triplet x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

find_program(WAVDECODER_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine /opt/wine-stable/bin)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WAVDECODER_WINE64})
