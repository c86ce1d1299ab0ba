// Instant-message commands between clients, and the chats they belong to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RQFSolvane/SolvaneCallback.h"
#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

// A command as received, all texts UTF-8.
struct InstantMessageCommand {
    std::string from;
    std::string to;
    int type = 0;
    std::string payload;
    std::string plainText;
    std::string htmlBody;
};

class RQF_API InstantMessageCommandReceivedCallback : public SolvaneCallback {
public:
    std::string getName() override;
    virtual void onInstantMessageCommandReceived(InstantMessageCommand command) = 0;
};

class RQF_API InstantMessageConversation : public SolvaneBusinessObject {
public:
    // 1: group chat.
    virtual int getType() = 0;
};

class RQF_API InstantMessageConversationService : public SolvaneService {
public:
    RQF_SERVICE_TYPE_NAME(InstantMessageConversationService)
    virtual bool sendInstantMessageCommand(std::string address, int type, std::string payload, std::string htmlBody,
                                           std::string plainText) = 0;
    // The callback receives commands of the listed types.
    virtual void addInstantMessageCommandReceivedCallback(std::shared_ptr<InstantMessageCommandReceivedCallback> callback,
                                                          std::shared_ptr<std::vector<int>> types) = 0;
    virtual void removeInstantMessageCommandReceivedCallback(
        std::shared_ptr<InstantMessageCommandReceivedCallback> callback) = 0;
    virtual void openChat(std::string address) = 0;
    virtual void openConversationBySessionName(std::string sessionName) = 0;
    virtual std::shared_ptr<InstantMessageConversation> getConversationById(int conversationId) = 0;
    // Conversations that take no meeting or share buttons: an object when the id is one of them.
    virtual std::shared_ptr<SolvaneBusinessObject> getRestrictedConversation(int conversationId) = 0;
    virtual std::shared_ptr<SolvaneBusinessObject> getRestrictedSession(int conversationId) = 0;
};

}  // namespace RQFSolvane
