# What both clang-cl toolchain files share: LLVM's MSVC-compatible tools
# (Debian's clang-14, lld-14 and llvm-14) for the target `msvc_target`.
# CMake takes clang-cl for MSVC, so the build takes its MSVC branch. There
# is no Windows SDK, C runtime or C++ library here: the module needs none,
# and the compiler checks build static libraries only.
set(CMAKE_SYSTEM_NAME Windows)

find_program(WAVDECODER_CLANG_CL NAMES clang-cl clang-cl-14 REQUIRED)
find_program(WAVDECODER_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
find_program(WAVDECODER_LLVM_LIB NAMES llvm-lib llvm-lib-14 REQUIRED)
find_program(WAVDECODER_LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(WAVDECODER_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)

set(CMAKE_C_COMPILER ${WAVDECODER_CLANG_CL})
set(CMAKE_CXX_COMPILER ${WAVDECODER_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${msvc_target})
set(CMAKE_CXX_COMPILER_TARGET ${msvc_target})
set(CMAKE_LINKER ${WAVDECODER_LLD_LINK})
set(CMAKE_AR ${WAVDECODER_LLVM_LIB})
set(CMAKE_RC_COMPILER ${WAVDECODER_LLVM_RC})
set(CMAKE_DLLTOOL ${WAVDECODER_LLVM_DLLTOOL})  # lib.exe makes import libraries from a .def; LLVM 14's llvm-lib cannot
set(CMAKE_MT "")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
