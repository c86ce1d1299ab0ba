// Invitation toasts: a meeting invitation and a screen-share invitation from a chat. Join accepts, Decline and the
// close control decline; the invitation key names the toast and the inviting contact.
#pragma once

#include <string>

#include "MINotification.h"

struct IPluginRuntime;

class CMeetingInvitationNotification : public CMINotification {
public:
    explicit CMeetingInvitationNotification(IPluginRuntime* runtime);
    ~CMeetingInvitationNotification() override;

    void OnButtonClicked(int code, int* bNeedClose) override;
    int GetType() override;
    std::string GetKey2() override;

    virtual void Init(const std::string& key);
    virtual void Decline();
    virtual void InitNotificationInfo();

protected:
    std::string m_strKey;
};

class CDSInvitationNotification : public CMINotification {
public:
    explicit CDSInvitationNotification(IPluginRuntime* runtime);
    ~CDSInvitationNotification() override;

    void OnButtonClicked(int code, int* bNeedClose) override;
    int GetType() override;
    std::string GetKey2() override;

    virtual void Init(const std::string& key);
    virtual void Decline();
    virtual void InitNotificationInfo();

protected:
    std::string m_strKey;
};
