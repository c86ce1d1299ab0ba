/*
 * Drives the meeting model against a simulated meeting framework, from a request to the state the
 * model ends up with. A request only starts work. The framework answers later through the
 * registered callback, which reads the XML out and queues it for the user-interface thread, where
 * the model singleton parses it. Tests therefore make a request, call Deliver, and only then look
 * at the model, the reminder list or the callback's stored text. The fixture fills the world with
 * two meetings on 28 December 2026 and one on the 29th, and the expected counts rest on that
 * split.
 */
#include <gtest/gtest.h>

#include "MeetingMgr.h"
#include "ModelFixture.h"
#include "RQFSolvane/MeetingCallback.h"
#include "ReminderMgr.h"
#include "StringHelper.h"
#include "UIThreadHandOver.h"
#include "fw/MeetingWorldSession.h"

namespace {

using modeltest::Time;

// What reaches the plug-in's meeting callback is handed over to the user-interface thread and to the model the way
// the plug-in's callback and sink do.
class ListToModel : public RQFSolvane::MeetingCallback {
public:
    void onMeetingAccountStateChanged(int32_t) override {}
    void onCalendarStateChanged(int32_t) override {}
    void onMeetingList(std::shared_ptr<RQFSolvane::MeetingListRequest>, std::shared_ptr<RQFSolvane::MeetingList> list,
                       int32_t) override {
        // A null or empty list queues nothing, so the model keeps what it had; the check also has
        // to come before front(), which needs an element. The XML is fetched here and moved into
        // the task as its own string, so the task does not depend on the list object living on.
        if (list && !list->empty())
            CUIThreadHandOver::Run([xml = list->front()->getListXml()] {
                CMeetingMgr::GetInstance()->SetMeetingList(StringToWString(xml));
            });
    }
    void onMeetingListCleared() override {}
    void onMeetingDetailForRemind(std::shared_ptr<RQFSolvane::Meeting> meeting) override {
        // Both texts are read before the hand-over and travel in one task, so the model gets the
        // list and the detail of the same meeting together.
        CUIThreadHandOver::Run([list = meeting->getListXml(), detail = meeting->getDetailXml()] {
            CMeetingMgr::GetInstance()->ParseMeetingInfoEx(StringToWString(list), StringToWString(detail));
        });
    }
    void onTQRMeetingInfo(std::string info) override {
        // The task captures this, so the callback object must outlive the queue; the fixture's
        // shared_ptr sees to that. The member is written when the task runs, hence tests read it
        // after Deliver.
        CUIThreadHandOver::Run([this, info] { tqr = info; });
    }
    void onInitOutlookFailed() override {}
    void onInitMeetingResult(int) override {}
    void onMeetingInProgress(std::string, std::string) override {}
    void onMeetingNotInProgress(std::string, std::string) override {}
    void onMeetingStarted(std::string, std::string, bool) override {}
    void onMeetingDeclined(std::string, std::string) override {}
    void onMeetingEnded(std::string, std::string, bool) override {}
    void onMeetingError(std::string, int32_t) override {}
    void onMeetingInvitationReceived(std::string, std::string) override {}
    void onMeetingInvitationCanceled(std::string) override {}
    void onMeetingAdded(std::shared_ptr<RQFSolvane::Meeting>) override {}
    void onMeetingUpdated(std::shared_ptr<RQFSolvane::Meeting>) override {}
    void onMeetingRemoved(std::shared_ptr<RQFSolvane::Meeting>) override {}
    void onMeetingStatusText(std::string) override {}
    void onShowMeetingWaitDialog() override {}
    void onHideMeetingWaitDialog() override {}
    void onShowMeetingErrorDialog(int32_t) override {}
    void onMeetingClientReady() override {}
    void onMeetingClientClosed() override {}
    std::string tqr;
};

class WorldTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fw::Meeting planning;
        planning.id = "m1";
        planning.title = u"Planning \u00e9";
        planning.start = fw::localSeconds(2026, 12, 28, 9, 30);
        planning.end = fw::localSeconds(2026, 12, 28, 10);
        planning.host = "bo@corp.example";
        planning.type = 1;
        planning.meetingKey = "123 456";
        // The characters & and < would break the list XML if they were not escaped on the way out
        // and restored on the way in; the list test expects exactly this text back.
        planning.password = "pw&<1>";
        planning.attendees = {{"ann@corp.example", 1}, {"cy@corp.example", -1}};
        planning.callIn = {"CALLIN", "US", "+1 555 0100", "", false};
        world().meetings().add(planning);

        fw::Meeting room;
        room.id = "m2";
        room.title = u"Room";
        room.start = fw::localSeconds(2026, 12, 28, 14);
        room.end = fw::localSeconds(2026, 12, 28, 15);
        room.type = 2;
        room.meetingKey = "k-room";
        room.personalRoom = true;
        room.personalRoomJoinUrl = "https://rooms.example/ana?x=1&y=2";
        room.sipUrl = "sip:ana@rooms.example";
        // Comes back Base64-encoded in the room data: 1234 becomes MTIzNA==.
        room.hostKey = "1234";
        room.roomDataOnRequest = true;
        world().meetings().add(room);

        // Lies outside the 28th, so that day's list has two entries and the list of the 29th has
        // one.
        fw::Meeting tomorrow;
        tomorrow.id = "m3";
        tomorrow.title = u"Tomorrow";
        tomorrow.start = fw::localSeconds(2026, 12, 29, 9);
        tomorrow.end = fw::localSeconds(2026, 12, 29, 10);
        world().meetings().add(tomorrow);

        // The hand-over is started before the callback is registered, so no delivery can arrive
        // without it. TearDown goes the other way round: the callback is removed first, then the
        // hand-over stops.
        CUIThreadHandOver::Start();
        world().meetingSession().addMeetingCallback(callback);
    }
    void TearDown() override {
        world().meetingSession().removeMeetingCallback(callback);
        CUIThreadHandOver::Stop();
        ModelTest::TearDown();
    }
    // The framework's deliveries, from the loop or from its worker, and what they handed over.
    void Deliver() {
        // The order matters: work run from the loop may still occupy the worker, and both may
        // queue user-interface tasks, so the message pump comes last. An answer to a request made
        // by those tasks needs another Deliver.
        world().dispatcher().runPending();
        world().dispatcher().waitForWorker();
        win32::PumpUntilIdle();
    }

    CMeetingMgr& model = *CMeetingMgr::GetInstance();
    std::shared_ptr<ListToModel> callback = std::make_shared<ListToModel>();
};

TEST_F(WorldTest, ListFollowsTheRequestThroughTheCallback) {
    model.SetSelectedDay(Time(2026, 12, 28));
    // The result is -1 even though the request is under way, since no list is at hand yet.
    EXPECT_EQ(model.ListMeeting(), -1);
    EXPECT_TRUE(model.GetMeetingList().empty());  // nothing yet: the list follows
    Deliver();
    ASSERT_EQ(model.GetMeetingList().size(), 2u);
    const MeetingInfo* planning = model.GetMeetingByEventID(u"m1");
    ASSERT_NE(planning, nullptr);
    EXPECT_EQ(planning->EventTitle, u"Planning \u00e9");
    EXPECT_EQ(planning->StartTime.wHour, 9);
    EXPECT_EQ(planning->StartTime.wMinute, 30);
    EXPECT_EQ(planning->Status, 1);
    EXPECT_EQ(planning->AttendeeNumber, 2);
    ASSERT_EQ(planning->Attendees.size(), 2u);
    EXPECT_EQ(planning->Attendees[1].ResponseStatus, -1);
    rqf::PlainTextBuffer pwd;
    planning->MeetPwd.GetPlainText(pwd);
    EXPECT_STREQ(pwd.CStr(), "pw&<1>");
    const MeetingInfo* room = model.GetMeetingByEventID(u"m2");
    EXPECT_TRUE(room->IsVDK);
    EXPECT_EQ(room->VDKJoinUrl, u"https://rooms.example/ana?x=1&y=2");
    EXPECT_EQ(CReminderMgr::GetInstance()->m_ReminderList.size(), 2u);
}

TEST_F(WorldTest, PersonalRoomDataIsAskedForByKey) {
    AllowCalls(true);
    model.SetSelectedDay(Time(2026, 12, 28));
    model.ListMeeting();
    Deliver();
    // The keys of both listed meetings go out in one string, each closed by a semicolon and with
    // the space inside 123 456 kept. Handling the list in the first Deliver triggers this request;
    // the second Deliver brings the answer, which covers the personal room alone.
    EXPECT_EQ(world().calls().last("requestTQRMeetingInfo"), "123 456;k-room;");
    Deliver();
    EXPECT_EQ(callback->tqr,
              "<tqr_info><isHost>false</isHost><MeetingKey>k-room</MeetingKey><SipUrl>sip:ana@rooms.example</SipUrl>"
              "<HostKey>MTIzNA==</HostKey></tqr_info>");
}

TEST_F(WorldTest, RefreshTodayMarksTodaysListAsTheSelectedDaysOnlyWhenItIs) {
    model.SetSelectedDay(Time(2026, 12, 29));
    model.ListMeeting();
    Deliver();
    ASSERT_EQ(model.GetMeetingList().size(), 1u);
    model.m_SelectedDay = Time(2026, 12, 29);
    world().meetingSession().refreshTodayMeetings(true);  // today is the 28th, the tab shows the 29th
    Deliver();
    EXPECT_EQ(model.GetMeetingList().size(), 1u);
    // The list of the 28th still feeds the reminders with its two meetings, while the displayed
    // list keeps the single meeting of the 29th.
    EXPECT_EQ(CReminderMgr::GetInstance()->m_ReminderList.size(), 2u);
}

TEST_F(WorldTest, DetailsFollowAMeetingInfoRequest) {
    modeltest::RegisterStringTable();
    EXPECT_EQ(model.RequestMeetingInfo(u"m1"), 0);
    // An unknown id is refused at once with E_FAIL. The cast is needed because the literal does
    // not fit a signed int.
    EXPECT_EQ(model.RequestMeetingInfo(u"nope"), static_cast<int>(0x80004005));
    Deliver();
    const MeravoMeetingInfo& info = model.GetMeetingInfo();
    EXPECT_EQ(info.MeetingID, u"m1");
    EXPECT_EQ(info.Topic, u"Planning \u00e9");
    EXPECT_EQ(info.MeetingKey, u"123 456");
    EXPECT_EQ(info.HostEmail, u"bo@corp.example");
    EXPECT_EQ(info.StartTime, u"2026/12/28 09:30");
    // Built from the call-in data of the fixture: the country and the one number given. The empty
    // second number adds no line.
    EXPECT_EQ(info.TeleDesc, u"\r\nCall in phone number (US): +1 555 0100");
    ASSERT_EQ(info.Attendees.size(), 2u);
}

TEST_F(WorldTest, RemovedCallbackHearsNothing) {
    model.SetSelectedDay(Time(2026, 12, 28));
    model.ListMeeting();
    // Removed after the request but before its delivery, so an answer already on its way must not
    // reach the callback either. TearDown removes the same callback again, so removal has to
    // accept one that is no longer registered.
    world().meetingSession().removeMeetingCallback(callback);
    Deliver();
    EXPECT_TRUE(model.GetMeetingList().empty());
}

}  // namespace
