// The day of n meetings both meeting-list benchmarks read: far from today, so the reader neither saves the cache
// nor hands the list to the scheduler.
#pragma once

#include <string>

#include "StringHelper.h"
#include "fw/MeetingWorld.h"

inline std::string ListDocument(int n) {
    fw::MeetingWorld world;
    const int64_t day = fw::localSeconds(2031, 3, 11);
    for (int i = 0; i < n; ++i) {
        fw::Meeting m;
        m.id = "event-" + std::to_string(i);
        m.title = u"Weekly planning and review " + StringToWString(std::to_string(i));
        m.start = day + 8 * 3600 + (i % 40) * 900;
        m.end = m.start + 1800;
        m.host = "host" + std::to_string(i % 7) + "@corp.example";
        m.isHost = i % 3 == 0;
        m.type = i % 4;
        m.meetingKey = std::to_string(100000000 + i);
        m.password = "pw" + std::to_string(i);
        m.location = u"Room " + StringToWString(std::to_string(i % 12));
        m.attendees = {{"ann@corp.example", 1}, {"bo@corp.example", 0}, {"cy@corp.example", -1}};
        if (i % 10 == 0) {
            m.personalRoom = true;
            m.personalRoomJoinUrl = "https://rooms.example/r" + std::to_string(i);
        }
        world.add(m);
    }
    return world.listDocument(2031, 3, 11, true);
}
