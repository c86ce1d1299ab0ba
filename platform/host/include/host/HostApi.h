// Symbols of the stand-in host library are visible to the programs that drive it.
#pragma once

#define HOST_API __attribute__((visibility("default")))
