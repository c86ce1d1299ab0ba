// The Windows API subset the module is written against.
#pragma once

#include "win32/types.h"
#include "win32/com.h"
#include "win32/bstr.h"
#include "win32/sync.h"
#include "win32/clock.h"
#include "win32/loader.h"
#include "win32/resource.h"
#include "win32/shell.h"
#include "win32/file.h"
#include "win32/window.h"
#include "win32/text.h"
#include "win32/gdi.h"
