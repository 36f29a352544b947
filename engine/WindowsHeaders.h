#pragma once
// The Windows API as the program includes it: without the parts of windows.h it never uses
// (WIN32_LEAN_AND_MEAN) and without its min and max macros (NOMINMAX), which would break std::min and
// std::max in every file after it. Nothing on other systems.

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
