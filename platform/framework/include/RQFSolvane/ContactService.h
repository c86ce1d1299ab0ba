// Contacts, their presence and photos, and the signed-in user. Objects handed out stay alive while the contact
// store lives; callers may keep plain pointers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RQFSolvane/ChangeNotifier.h"
#include "RQFSolvane/SolvaneCallback.h"

namespace RQFSolvane {

class Contact;

class RQF_API ClientUser {
public:
    virtual ~ClientUser();
    virtual std::string getUserName() = 0;
};

// Between a presence and the change notifier of its contact.
class RQF_API PresenceNotifiers {
public:
    virtual ~PresenceNotifiers();
    virtual std::shared_ptr<ChangeNotifier> getChangeNotifier() = 0;
};

class RQF_API PresenceDetails {
public:
    virtual ~PresenceDetails();
    virtual std::shared_ptr<PresenceNotifiers> getNotifiers() = 0;
};

class RQF_API Presence {
public:
    virtual ~Presence();
    // 2 = online.
    virtual int32_t getState() = 0;
    virtual std::shared_ptr<PresenceDetails> getDetails() = 0;
};

class RQF_API ContactPhoto {
public:
    virtual ~ContactPhoto();
    virtual std::string getIdentifier() = 0;
    // Empty or null while the photo is not usable.
    virtual std::shared_ptr<std::vector<unsigned char>> getImageData() = 0;
};

class RQF_API ContactPhotoCallback : public virtual SolvaneCallback {
public:
    std::string getName() override;
    virtual void onContactPhotoChanged(std::shared_ptr<Contact> contact, std::shared_ptr<ContactPhoto> photo) = 0;
    virtual void onContactPhotoUnavailable(std::shared_ptr<Contact> contact) = 0;
};

class RQF_API Contact : public SolvaneBusinessObject {
public:
    virtual std::string getDisplayName() = 0;
    virtual std::string getSubTitle() = 0;
    virtual std::string getUri() = 0;
    // Possibly empty.
    virtual std::string getImAddress() = 0;
    virtual std::shared_ptr<Presence> getPresence() = 0;
    virtual void addContactPhotoCallback(std::shared_ptr<ContactPhotoCallback> callback) = 0;
    virtual void removeContactPhotoCallback(std::shared_ptr<ContactPhotoCallback> callback) = 0;
    virtual void requestPhoto(std::string identifier) = 0;
    virtual void refresh() = 0;
};

class RQF_API ContactService : public SolvaneService {
public:
    RQF_SERVICE_TYPE_NAME(ContactService)
    virtual std::shared_ptr<ClientUser> getClientUser() = 0;
    virtual std::shared_ptr<Contact> FindOrCreateContactByUri(std::string uri) = 0;
    virtual std::shared_ptr<Contact> FindOrCreateContactByEmailAddress(std::string email) = 0;
};

}  // namespace RQFSolvane
