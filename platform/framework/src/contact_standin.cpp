// Contacts, their presence chain down to the change notifier, photos, and change notifiers in general.
#include <atomic>

#include "fw/StandIns.h"

namespace fw {

// ---- change notifier ----

// A disconnected subscription lets go of its handler (whose code is the subscriber's), at once or, when the
// handler disconnects it from inside, once the handler has returned.
class ChangeNotifierStandIn::SubscriptionImpl : public RQFSolvane::Subscription {
public:
    // The registry is held weakly, so a subscription that outlives its notifier finds nothing to
    // lock in disconnect and skips the removal.
    SubscriptionImpl(std::function<void()> handler, std::weak_ptr<CallbackRegistry<SubscriptionImpl>> registry)
        : m_handler(std::move(handler)), m_registry(std::move(registry)) {}
    bool isConnected() override { return m_connected.load(); }
    void disconnect() override {
        // Cleared before the mutex is taken: a run that has not yet counted itself then returns
        // early, and one already counted sees the flag when it finishes and releases the handler
        // itself.
        m_connected = false;
        if (auto registry = m_registry.lock())
            registry->remove(this);
        // Declared outside the locked block so that the handler, and whatever it captured, is
        // destroyed after the mutex is free; its destructors are subscriber code and could call
        // back in here.
        std::function<void()> released;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_running == 0)
                released.swap(m_handler);
        }
    }
    void run() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_connected || !m_handler)
                return;
            // Counts runs in progress, which may overlap. With two running when disconnect comes,
            // the first to finish leaves 1 and keeps the handler; the second reaches 0 and lets it
            // go.
            ++m_running;
        }
        // Called without the mutex, since the handler may disconnect its own subscription and
        // disconnect locks the same non-recursive mutex.
        m_handler();
        // Must stay declared before the lock: locals are destroyed in reverse order, so the mutex
        // is released first and the handler destroyed after it.
        std::function<void()> released;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_running == 0 && !m_connected)
            released.swap(m_handler);
    }

private:
    std::mutex m_mutex;
    int m_running = 0;
    std::function<void()> m_handler;
    std::weak_ptr<CallbackRegistry<SubscriptionImpl>> m_registry;
    std::atomic<bool> m_connected{true};
};

ChangeNotifierStandIn::ChangeNotifierStandIn(Dispatcher& dispatcher)
    : m_subscriptions(std::make_shared<CallbackRegistry<SubscriptionImpl>>(dispatcher)) {}

// The notifier keeps the owning reference and the caller gets only a weak one. Disconnecting does
// not drop it from m_owned, so the weak reference can still be locked, and reports not connected,
// until expire or the end of the notifier.
std::weak_ptr<RQFSolvane::Subscription> ChangeNotifierStandIn::subscribe(std::function<void()> handler) {
    auto subscription = std::make_shared<SubscriptionImpl>(std::move(handler), m_subscriptions);
    m_subscriptions->add(subscription);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owned.push_back(subscription);
    return subscription;
}

void ChangeNotifierStandIn::fire() {
    m_subscriptions->deliver([](SubscriptionImpl& subscription) { subscription.run(); });
}

void ChangeNotifierStandIn::expire() {
    m_subscriptions->clear();
    // Swapped out under the lock but destroyed on return, after the lock is gone, because
    // destroying the subscriptions also destroys subscribers' handlers.
    std::vector<std::shared_ptr<SubscriptionImpl>> owned;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        owned.swap(m_owned);
    }
    // Dropping the last reference expires the callers' weak references.
}

size_t ChangeNotifierStandIn::connectedCount() const { return m_subscriptions->size(); }

// ---- presence chain ----

namespace {

// Last link of the chain from presence through details and notifiers to the change notifier. Each
// link passes on the same shared notifier, so a subscription made at the end of the chain is
// reached by the contact's fireChange.
class NotifiersImpl : public RQFSolvane::PresenceNotifiers {
public:
    explicit NotifiersImpl(std::shared_ptr<ChangeNotifierStandIn> notifier) : m_notifier(std::move(notifier)) {}
    std::shared_ptr<RQFSolvane::ChangeNotifier> getChangeNotifier() override { return m_notifier; }

private:
    std::shared_ptr<ChangeNotifierStandIn> m_notifier;
};

class DetailsImpl : public RQFSolvane::PresenceDetails {
public:
    explicit DetailsImpl(std::shared_ptr<ChangeNotifierStandIn> notifier)
        : m_notifiers(std::make_shared<NotifiersImpl>(std::move(notifier))) {}
    std::shared_ptr<RQFSolvane::PresenceNotifiers> getNotifiers() override { return m_notifiers; }

private:
    std::shared_ptr<NotifiersImpl> m_notifiers;
};

class PhotoImpl : public RQFSolvane::ContactPhoto {
public:
    PhotoImpl(std::string identifier, std::vector<unsigned char> image)
        : m_identifier(std::move(identifier)), m_image(std::make_shared<std::vector<unsigned char>>(std::move(image))) {}
    std::string getIdentifier() override { return m_identifier; }
    // Hands out the shared buffer rather than a copy, so a change made by one holder is seen by
    // the others.
    std::shared_ptr<std::vector<unsigned char>> getImageData() override { return m_image; }

private:
    std::string m_identifier;
    std::shared_ptr<std::vector<unsigned char>> m_image;
};

}  // namespace

class ContactStandIn::PresenceImpl : public RQFSolvane::Presence {
public:
    PresenceImpl(int state, std::shared_ptr<ChangeNotifierStandIn> notifier)
        : m_state(state), m_details(std::make_shared<DetailsImpl>(std::move(notifier))) {}
    int32_t getState() override { return m_state.load(); }
    std::shared_ptr<RQFSolvane::PresenceDetails> getDetails() override { return m_details; }
    void setState(int state) { m_state = state; }

private:
    // Atomic because getState reads it without a lock, while setState runs under the contact's
    // mutex, which readers do not take.
    std::atomic<int> m_state;
    std::shared_ptr<DetailsImpl> m_details;
};

// ---- contact ----

ContactStandIn::ContactStandIn(World& world, const ContactInfo& info)
    : m_world(world),
      m_info(info),
      m_notifier(std::make_shared<ChangeNotifierStandIn>(world.dispatcher())),
      m_photoCallbacks(world.dispatcher()) {
    // Assigned in the body because m_presence is declared before m_notifier; in the initializer
    // list it would be built from a notifier that does not exist yet. It is made even when
    // hasPresence is false, so presence can be switched on later.
    m_presence = std::make_shared<PresenceImpl>(info.presence, m_notifier);
}

std::string ContactStandIn::getId() { return getUri(); }

std::string ContactStandIn::getDisplayName() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info.displayName;
}

std::string ContactStandIn::getSubTitle() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info.subTitle;
}

// Takes m_mutex, which is not recursive, so it must not be called with that mutex held; the
// methods that record calls use it before locking.
std::string ContactStandIn::getUri() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info.uri;
}

std::string ContactStandIn::getImAddress() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info.imAddress;
}

// Null while hasPresence is false, although the presence object itself is kept.
std::shared_ptr<RQFSolvane::Presence> ContactStandIn::getPresence() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_info.hasPresence)
        return nullptr;
    return m_presence;
}

void ContactStandIn::addContactPhotoCallback(std::shared_ptr<RQFSolvane::ContactPhotoCallback> callback) {
    m_world.calls().record("Contact", "addContactPhotoCallback", {getUri()});
    m_photoCallbacks.add(std::move(callback));
}

void ContactStandIn::removeContactPhotoCallback(std::shared_ptr<RQFSolvane::ContactPhotoCallback> callback) {
    m_world.calls().record("Contact", "removeContactPhotoCallback", {getUri()});
    m_photoCallbacks.remove(callback);
}

void ContactStandIn::requestPhoto(std::string identifier) {
    m_world.calls().record("Contact", "requestPhoto", {getUri(), identifier});
    std::shared_ptr<RQFSolvane::ContactPhoto> photo;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        photo = m_photo;
    }
    // The callbacks receive the contact as a shared pointer, and capturing it keeps the contact
    // alive as long as the delivery holds the lambda. This requires the contact to be owned by a
    // shared_ptr.
    auto self = shared_from_this();
    // Only the one stored photo can be answered, and only under its exact identifier: with "a"
    // stored, a request for "b" is reported unavailable, as is a request when no photo was set.
    if (photo && photo->getIdentifier() == identifier)
        m_photoCallbacks.deliver([self, photo](RQFSolvane::ContactPhotoCallback& callback) {
            callback.onContactPhotoChanged(self, photo);
        });
    else
        m_photoCallbacks.deliver([self](RQFSolvane::ContactPhotoCallback& callback) {
            callback.onContactPhotoUnavailable(self);
        });
}

void ContactStandIn::refresh() { m_world.calls().record("Contact", "refresh", {getUri()}); }

ContactInfo ContactStandIn::info() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

// Updates the existing presence object, so a caller that kept it from an earlier getPresence reads
// the new state, even when hasPresence turns false. No subscriber is told here; that takes a
// separate fireChange.
void ContactStandIn::setPresence(bool hasPresence, int state) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_info.hasPresence = hasPresence;
    m_info.presence = state;
    m_presence->setState(state);
}

void ContactStandIn::setPhoto(const std::string& identifier, std::vector<unsigned char> image) {
    auto photo = std::make_shared<PhotoImpl>(identifier, std::move(image));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored before the change is announced, so a callback that reacts with requestPhoto for
        // the new identifier finds this photo. The lock ends first because requestPhoto takes it
        // too.
        m_photo = photo;
    }
    auto self = shared_from_this();
    m_photoCallbacks.deliver([self, photo](RQFSolvane::ContactPhotoCallback& callback) {
        callback.onContactPhotoChanged(self, photo);
    });
}

void ContactStandIn::fireChange() { m_notifier->fire(); }

// The notifier itself stays in place, so new subscriptions can be made afterwards through the same
// presence chain.
void ContactStandIn::expireSubscriptions() { m_notifier->expire(); }

size_t ContactStandIn::subscriptionCount() const { return m_notifier->connectedCount(); }

}  // namespace fw
