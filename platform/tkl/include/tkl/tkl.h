// The window library.
#pragma once

#include "tkl/TklApp.h"
#include "tkl/TklTree.h"
#include "tkl/TklWindow.h"
