// Attendee reminders and meeting invitations sent to other clients as instant-message commands: the command's
// XML payload and HTML body.
#pragma once

#include <string>

class CMeetingInviteReminder {
public:
    // "remindInfo" / "inviteInfo" for the meeting model's meeting details and the matching meeting of the day.
    // out is replaced by the serialised document; empty when libxml2 could not make one.
    static void BuildRemindInfo(std::u16string& out);
    static void BuildInviteInfo(std::u16string& out);

    // The message text in the form the HTML body is made from: XML entities, and every line break as "<br/>".
    static void EscapeMessageText(std::u16string& text);
    // Links in the escaped text become anchors; a text without links is left as it is.
    static void TextToHtml(std::u16string& text);
};
