// SPDX-License-Identifier: MIT
// The module's kernel declarations first (those of a build with no SDK,
// then those a build takes), <windows.h> after them: the other order of
// WindowsHeaderFirst.cpp. (The order is the point: not sorted.)
// clang-format off
#include "KernelDeclarations.h"
#include "KernelApi.h"
// clang-format on

#if defined(__has_include)
#if __has_include(<windows.h>)
#include <windows.h>
#endif
#endif
