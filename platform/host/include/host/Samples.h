// Demo data as small text files, read into the stand-in framework's world.
//
// A folder holds four files:
//   world.txt     [demo] day and time, [user], [meeting account], [telephony]
//   meetings.txt  one [event id] block per meeting
//   contacts.txt  one [address] block per contact
//   config.txt    the configuration service's values, "key=value" (ConfigStore::loadFile)
// Blocks are "[name]" lines followed by "key = value" lines; blank lines and lines starting with "#" are skipped.
// Times are local wall times, "YYYY-MM-DD HH:MM". An unknown block or key is an error, so a typo does not pass
// silently.
#pragma once

#include <string>

#include "fw/World.h"
#include "host/HostApi.h"

namespace host {

struct HOST_API SampleSet {
    // The day and time the demo starts at ([demo] day, time).
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 9;
    int minute = 0;
    size_t meetings = 0;
    size_t contacts = 0;
    size_t configValues = 0;
};

// Fills the world from the folder. False at the first fault, with error naming the file and line.
HOST_API bool loadSamples(fw::World& world, const std::string& folder, SampleSet& out, std::string& error);

// "YYYY-MM-DD" and "HH:MM"; false for anything else or an impossible date or time.
HOST_API bool parseDate(const std::string& text, int& year, int& month, int& day);
HOST_API bool parseClockTime(const std::string& text, int& hour, int& minute);

}  // namespace host
