/*
 * Plays a notification service from memory, with its public fields as the script and the record of
 * calls. Send uses up failSends before it schedules, and DeliverFromWorker queues a call to the
 * handler that outlives this object if need be.
 */
#include "platform/sdk/NotificationScript.h"

#include "platform/engine/MainThreadDispatcher.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace sdk {

NotificationScript::NotificationScript() : received(std::make_shared<ReceivedHandler>()) {}

std::optional<int> NotificationScript::Send(const LocalNotification& notification, std::string* error) {
    // With failSends at 2, the first two sends fail and the third gets a number; failures use up
    // no id.
    if (failSends > 0) {
        --failSends;
        if (error != nullptr) *error = failReason;
        return std::nullopt;
    }
    LocalNotification stored = notification;
    stored.id = nextId++;
    scheduled.push_back(stored);
    return stored.id;
}

void NotificationScript::Cancel(int id) {
    std::erase_if(scheduled, [id](const LocalNotification& n) { return n.id == id; });
}

std::optional<LocalNotification> NotificationScript::TakeOpening() { return std::exchange(opening, std::nullopt); }

// Writes into the shared handler instead of replacing the pointer, so deliveries already queued
// call the new one.
void NotificationScript::SetReceivedHandler(ReceivedHandler handler) { *received = std::move(handler); }

void NotificationScript::DeliverFromWorker(LocalNotification notification) {
    std::thread worker([handler = received, notification = std::move(notification)] {
        engine::MainThreadDispatcher::Enqueue([handler, notification] {
            if (*handler) (*handler)(notification);
        });
    });
    // Waits only until the delivery is queued; the handler runs when the dispatcher gets to it.
    worker.join();
}

}  // namespace sdk
