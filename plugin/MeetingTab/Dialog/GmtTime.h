// Meeting start times for the payloads: a local time as a GMT OLE automation date.
#pragma once

#include <windows.h>

// The process's zone as GetTimeZoneInformation gives it; a failing call leaves a bias of 0.
double SystemTimeToGmtVariantTime(const SYSTEMTIME& local);
// Whether daylight time is in effect at the local OLE date; strict at both transitions.
bool IsDaylightTimeAt(const double& localDate, const TIME_ZONE_INFORMATION* zone);
