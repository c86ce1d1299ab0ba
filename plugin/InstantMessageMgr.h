// Instant-message commands 142 (attendee reminder) and 143 (meeting invitation) between copies of the plug-in,
// and the presence service's capability and policy questions about a contact.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "RQFSolvane/RQFSolvane.h"

enum { IM_CMD_ATTENDEE_REMINDER = 142, IM_CMD_MEETING_INVITATION = 143 };
enum { CAPABILITY_MEETING_COMMANDS = 26 };

// Receives the commands of the two types for the plug-in.
class CInstantMessageCallback : public RQFSolvane::InstantMessageCommandReceivedCallback {
public:
    std::string getName() override { return "InstantMessageCommandReceivedCallback"; }
    void onInstantMessageCommandReceived(RQFSolvane::InstantMessageCommand command) override;
};

class CInstantMessageMgr {
public:
    static CInstantMessageMgr* GetInstance();
    virtual ~CInstantMessageMgr();

    // A factory other than the one held first gives back what came from the old one.
    void SetServiceFactory(RQFSolvane::ServiceFactory* factory);
    // Fetches the service on first use and registers the receiver then.
    RQFSolvane::InstantMessageConversationService* GetInstantMessageService();
    void RegisterImCmdCallback();
    // At unload: no command may reach the module once it is gone.
    void UnregisterImCmdCallback();
    // Commands that arrive while no user is signed in are dropped.
    void SetSignedIn(bool signedIn) { m_bSignedIn = signedIn; }
    bool IsSignedIn() const { return m_bSignedIn; }

    bool SendImCmd(const std::u16string& address, int type, const std::u16string& payload,
                   const std::u16string& htmlBody, const std::u16string& plainText);

private:
    CInstantMessageMgr();

    RQFSolvane::ServiceFactory* m_pServiceFactory;
    RQFSolvane::InstantMessageConversationService* m_pImService;
    std::shared_ptr<CInstantMessageCallback> m_spReceiver;
    std::recursive_mutex m_lock;
    bool m_bRegistered = false;
    std::atomic<bool> m_bSignedIn{false};
};

class CCapabilityHelper {
public:
    static CCapabilityHelper* GetInstance();
    virtual ~CCapabilityHelper() = default;
    void SetServiceFactory(RQFSolvane::ServiceFactory* factory) { m_pServiceFactory = factory; }
    bool HasCapability(const std::u16string& address);

private:
    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;
};

class CPolicyHelper {
public:
    static CPolicyHelper* GetInstance();
    virtual ~CPolicyHelper() = default;
    void SetServiceFactory(RQFSolvane::ServiceFactory* factory) { m_pServiceFactory = factory; }
    bool QueryContactPolicy(const std::u16string& address);
    bool QueryContactPolicyFlag(const std::u16string& address);

private:
    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;
};

class CBuddyListMgr {
public:
    static CBuddyListMgr* GetInstance();
    virtual ~CBuddyListMgr() = default;
    std::u16string UnescapeJid(const std::u16string& address);
};
