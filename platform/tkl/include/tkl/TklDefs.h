// Shared definitions of the window library.
#pragma once

#include <windows.h>

#define TKL_API __attribute__((visibility("default")))
