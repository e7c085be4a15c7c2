/*
 * Reads push messages from JSON files in an inbox folder and passes them to handlers held in one
 * process-wide state. Register sets the handlers and queues the token, and Deliver then lists the
 * folder, reads and parses each message file, removes it and calls the message handler. Token and
 * permission answers go through the main-thread dispatcher, while Deliver calls its handler
 * directly. Register has to come before Deliver, which otherwise leaves the files where they are.
 */
#include "platform/sdk/PushInbox.h"

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/AppServicesFake.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <random>

namespace sdk {
namespace {

constexpr std::string_view Tag = "PushInbox";
// Random bytes in a token; as hex text it is twice as long, 32 characters.
constexpr std::size_t TokenBytes = 16;

struct InboxState {
    PushInbox::TokenHandler onToken;
    PushInbox::MessageHandler onMessage;
};

InboxState& State() {
    static InboxState state;
    return state;
}

const engine::StaticReset::Entry resetInbox{&PushInbox::Reset};

// The text of an optional field; false when it is there but not a short text.
bool TextField(const nlohmann::json& object, const char* name, std::string& out, std::string& error) {
    // An absent field is fine and leaves out unchanged. The test also has to come first because a
    // const JSON object must not be indexed with a missing key.
    if (!object.contains(name)) return true;
    const nlohmann::json& value = object[name];
    if (!value.is_string() || value.get_ref<const std::string&>().size() > PushInbox::MaxTextBytes) {
        error = fmt::format("\"{}\" is not a text of at most {} bytes", name, PushInbox::MaxTextBytes);
        return false;
    }
    out = value.get<std::string>();
    return true;
}

// Each value goes through TextField, so it must be a string: {"n": 5} rejects the whole message
// instead of being converted.
bool DataField(const nlohmann::json& root, PushMessage& message, std::string& error) {
    if (!root.contains("data")) return true;
    const nlohmann::json& data = root["data"];
    if (!data.is_object() || data.size() > PushInbox::MaxDataEntries) {
        error = fmt::format("\"data\" is not an object of at most {} entries", PushInbox::MaxDataEntries);
        return false;
    }
    for (const auto& [key, value] : data.items()) {
        std::string text;
        if (key.size() > PushInbox::MaxTextBytes || !TextField(data, key.c_str(), text, error)) return false;
        message.data.emplace(key, std::move(text));
    }
    return true;
}

bool NotificationField(const nlohmann::json& root, PushMessage& message, std::string& error) {
    if (!root.contains("notification")) return true;
    const nlohmann::json& part = root["notification"];
    if (!part.is_object()) {
        error = "\"notification\" is not an object";
        return false;
    }
    // Filled apart and moved in at the end, so the message gets a notification only when its
    // fields all read. An empty object still counts as one, with empty texts.
    PushNotification notification;
    if (!TextField(part, "title", notification.title, error) || !TextField(part, "body", notification.body, error) ||
        !TextField(part, "channel_id", notification.channelId, error))
        return false;
    message.notification = std::move(notification);
    return true;
}

std::string Token() {
    const std::string path = engine::Paths::persistentDataPath() + "/" + PushInbox::TokenFileName;
    // A kept token of any other length is ignored, and a new one is made and written over it.
    if (auto kept = engine::AtomicFile::Read(path, 2 * TokenBytes); kept && kept->size() == 2 * TokenBytes)
        return *kept;
    std::random_device device;
    std::string token;
    // One byte per round, padded to two digits: 5 becomes "05". Without the padding the length
    // would vary and the check above would refuse the token on the next run.
    for (std::size_t i = 0; i < TokenBytes; ++i) token += fmt::format("{:02x}", device() & 0xff);
    std::string error;
    if (!engine::AtomicFile::Write(path, token, &error))
        engine::Log::WarningF(Tag, "token not kept ({}): a new one comes next run", error);
    return token;
}

}  // namespace

void PushInbox::Register(TokenHandler onToken, MessageHandler onMessage) {
    InboxState& state = State();
    state.onToken = std::move(onToken);
    state.onMessage = std::move(onMessage);
    // Without a token handler the token is neither read nor created.
    if (!state.onToken) return;
    // The token is fetched now, but the handler is looked up when the queued call runs, so after a
    // Reset in between nothing is called.
    engine::MainThreadDispatcher::Enqueue([token = Token()] {
        if (State().onToken) State().onToken(token);
    });
}

bool PushInbox::registered() { return static_cast<bool>(State().onMessage); }

void PushInbox::RequestPermission(TaskCallback done) {
    if (!done) return;
    const auto script = AppServicesFake::Current();
    // The result is fixed at the time of the request; a later change to the script does not affect
    // an answer already queued.
    engine::MainThreadDispatcher::Enqueue(
        [done = std::move(done), result = script ? script->permission : TaskResult::Completed()] { done(result); });
}

std::optional<PushMessage> PushInbox::Parse(std::string_view bytes, std::string* error) {
    std::string why;
    PushMessage message;
    const nlohmann::json root = engine::JsonBytes::Parse(bytes, MaxFileBytes, &why);
    if (!root.is_discarded() && !root.is_object()) why = "not a JSON object";
    // The chain stops at the first part that fails. What was filled in by then is thrown away, so
    // a caller never sees half a message.
    const bool read = why.empty() && TextField(root, "from", message.from, why) &&
                      TextField(root, "link", message.link, why) && DataField(root, message, why) &&
                      NotificationField(root, message, why);
    if (read) return message;
    if (error != nullptr) *error = why;
    return std::nullopt;
}

std::string PushInbox::InboxPath() { return engine::Paths::persistentDataPath() + "/" + InboxFolder; }

std::size_t PushInbox::Deliver() {
    const std::string root = engine::Paths::persistentDataPath();
    const std::string inbox = InboxPath();
    // Tested before the folder is touched, so messages wait on disk until a handler is there.
    if (!State().onMessage) return 0;
    // Through a link the names listed would be another folder's, and each
    // would be taken as a message and removed.
    if (engine::FileSystem::IsLink(inbox)) {
        engine::Log::ErrorF(Tag, "{} is a link, not a folder: no message is read from it", inbox);
        return 0;
    }
    if (!engine::FileSystem::IsDirectory(inbox)) return 0;
    std::size_t handed = 0;
    for (const std::string& name : engine::FileSystem::List(inbox)) {
        // Only messages handed over count towards the limit, not the dropped ones. What is left
        // waits for the next call.
        if (handed >= MaxMessagesPerDelivery) break;
        // The length test leaves out a file called just ".json".
        const bool isMessage = name.size() > 5 && name.ends_with(".json") && !engine::AtomicFile::IsTemporary(name);
        const std::string path = inbox + "/" + name;
        // A real folder with a matching name is skipped and stays. A link to a folder goes on, so
        // that the link itself is removed below.
        if (!isMessage || (engine::FileSystem::IsDirectory(path) && !engine::FileSystem::IsLink(path))) continue;
        std::string error;
        const auto bytes = engine::FileSystem::ReadPlainFile(path, MaxFileBytes, &error);
        const auto message = bytes ? Parse(*bytes, &error) : std::nullopt;
        // Removed first: a message that throws in its handler is not handed
        // over again. The entry itself goes, never what a link names; the
        // name is the data folder's own, not joined to it twice.
        engine::FileSystem::DeleteInside(root, std::string(InboxFolder) + "/" + name);
        if (!message) {
            engine::Log::ErrorF(Tag, "message {} dropped: {}", engine::LogText::Escaped(name),
                                engine::LogText::Escaped(error));
            continue;
        }
        ++handed;
        // Looked up again for each message, as the handler may have been cleared since the check
        // at the top.
        if (State().onMessage) State().onMessage(*message);
    }
    return handed;
}

// Clears only the handlers. The token file and waiting messages stay on disk for the next Register
// and Deliver.
void PushInbox::Reset() { State() = InboxState(); }

}  // namespace sdk
