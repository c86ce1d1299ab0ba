// String helpers of the window-class library: the conversion classes.
#pragma once

#include "atlbase.h"
#include "atlconv.h"
