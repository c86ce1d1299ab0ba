// The Meetings tab's questions about people: contacts by address or e-mail, display names, presence, and the
// signed-in user's own name.
#pragma once

#include <string>

#include "RQFSolvane/RQFSolvane.h"

class IContactObserver;

class CContactMgr {
public:
    static CContactMgr* GetInstance();
    virtual ~CContactMgr() = default;

    // A factory other than the one held drops the service taken from the old one (null at unload).
    void SetServiceFactory(RQFSolvane::ServiceFactory* factory);
    void SetContactObserver(IContactObserver* observer) { m_pContactObserver = observer; }

    RQFSolvane::ContactService* GetContactService();
    RQFSolvane::Contact* GetContactByUri(const std::u16string& address);
    RQFSolvane::Contact* GetContactByEmail(const std::u16string& email);
    // The e-mail address itself when no contact is found.
    std::u16string GetDisplayNameByEmail(const std::u16string& email);
    // 3 when there is no contact or no presence.
    int GetContactPresence(const std::u16string& address);
    RQFSolvane::Account* GetSelfAccount();
    std::u16string GetSelfUserName();

private:
    RQFSolvane::ContactService* m_pContactService = nullptr;
    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;
    IContactObserver* m_pContactObserver = nullptr;
};
