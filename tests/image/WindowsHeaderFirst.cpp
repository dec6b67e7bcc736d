// SPDX-License-Identifier: MIT
// <windows.h> first, then the module's kernel declarations, both the ones a
// build takes (KernelApi.h) and the ones of a build with no SDK
// (KernelDeclarations.h): the unit compiles only while each function, type
// and constant agrees with the SDK's. WindowsHeaderLast.cpp has the other
// order. Where the compiler has no <windows.h> (clang-cl with no SDK), both
// units build the module's own declarations alone.
#if defined(__has_include)
#if __has_include(<windows.h>)
#include <windows.h>
#endif
#endif

#include "KernelApi.h"
#include "KernelDeclarations.h"
