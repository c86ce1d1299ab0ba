/*
 * Marks symbols for export even where a build hides them by default.
 */
#pragma once

#define PLKCORE_API __attribute__((visibility("default")))
