/*
 * Answers questions about contacts and the signed-in user from services reached through one
 * factory pointer. SetServiceFactory has to supply that factory first; until then lookups give
 * null, the unknown presence or a fallback text. The contact service is cached, while the account
 * is looked up on each call.
 */
#include "ContactMgr.h"

#include "BindingLog.h"
#include "MeetingServiceHolder.h"
#include "SolvaneServices.h"
#include "StringHelper.h"

namespace {
constexpr int kPresenceUnknown = 3;
constexpr int kAccountDpl = 1200;
constexpr int kAccountDefault = 1201;
}  // namespace

CContactMgr* CContactMgr::GetInstance() {
    // Created on first use and not deleted, so the pointer stays valid for the rest of the
    // process.
    static CContactMgr* instance = new CContactMgr();
    return instance;
}

// Setting the same factory again keeps the cached service.
void CContactMgr::SetServiceFactory(RQFSolvane::ServiceFactory* factory) {
    if (factory != m_pServiceFactory)
        m_pContactService = nullptr;
    m_pServiceFactory = factory;
}

// Fetched on first need. A failed lookup leaves null in the cache, so the next call tries again.
RQFSolvane::ContactService* CContactMgr::GetContactService() {
    if (!m_pContactService && m_pServiceFactory)
        m_pContactService = getService<RQFSolvane::ContactService>(m_pServiceFactory).get();
    return m_pContactService;
}

RQFSolvane::Contact* CContactMgr::GetContactByUri(const std::u16string& address) {
    RQFSolvane::ContactService* contacts = GetContactService();
    if (!contacts)
        return nullptr;
    if (BindingLogEnabled(3)) {
        std::u16string line;
        FormatString(line, u"GetContact() FindOrCreateContactByUri [%s]", address.c_str());
        BindingLog(3, "MeetingTab/ContactMgr", __LINE__, "CContactMgr::GetContactByUri", line);
    }
    // The service takes a narrow string, hence the conversion. The caller gets a bare pointer that
    // carries no reference, so it must not release it.
    return contacts->FindOrCreateContactByUri(WStringToString(address)).get();
}

RQFSolvane::Contact* CContactMgr::GetContactByEmail(const std::u16string& email) {
    RQFSolvane::ContactService* contacts = GetContactService();
    if (!contacts)
        return nullptr;
    if (BindingLogEnabled(3)) {
        std::u16string line;
        FormatString(line, u"GetContact() FindOrCreateContactByEmailAddress [%s]", email.c_str());
        BindingLog(3, "MeetingTab/ContactMgr", __LINE__, "CContactMgr::GetContactByEmail", line);
    }
    return contacts->FindOrCreateContactByEmailAddress(WStringToString(email)).get();
}

std::u16string CContactMgr::GetDisplayNameByEmail(const std::u16string& email) {
    RQFSolvane::Contact* contact = GetContactByEmail(email);
    return contact ? StringToWString(contact->getDisplayName()) : email;
}

// Goes through GetContactByUri, so asking for presence may also create the contact.
int CContactMgr::GetContactPresence(const std::u16string& address) {
    RQFSolvane::Contact* contact = GetContactByUri(address);
    if (!contact)
        return kPresenceUnknown;
    auto presence = contact->getPresence();
    return presence ? presence->getState() : kPresenceUnknown;
}

RQFSolvane::Account* CContactMgr::GetSelfAccount() {
    if (!m_pServiceFactory)
        return nullptr;
    auto system = getService<RQFSolvane::SystemService>(m_pServiceFactory);
    if (!system)
        return nullptr;
    // The mode is read on every call, so a switch between the two account types takes effect at
    // the next lookup.
    const bool dpl = CMeetingServiceHolder::GetInstance()->IsDplModeForMeetingService();
    // The framework keeps the signed-in user's accounts alive.
    return system->getAccount(dpl ? kAccountDpl : kAccountDefault).get();
}

std::u16string CContactMgr::GetSelfUserName() {
    RQFSolvane::Account* account = GetSelfAccount();
    return account ? StringToWString(account->getUserName()) : std::u16string();
}
