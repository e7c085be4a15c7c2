/*
 * Stands in for a share sheet by appending each share to an outbox file as a JSON record, then
 * passing its text to an optional clipboard hook and logging it.
 */
#include "platform/sdk/Share.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/JsonLines.h"

#include <nlohmann/json.hpp>

namespace sdk {
namespace {

// An empty hook means there is no clipboard, and Send must test it, since calling an empty
// std::function throws.
Share::ClipboardHook& Clipboard() {
    static Share::ClipboardHook hook;
    return hook;
}

const engine::StaticReset::Entry resetShare{&Share::Reset};

}  // namespace

std::string Share::OutboxPath() { return engine::Paths::persistentDataPath() + "/share_outbox.jsonl"; }

bool Share::Send(const ShareItem& item) {
    const nlohmann::json record = {{"title", item.title}, {"subject", item.subject}, {"message", item.message},
                                   {"file", item.file},   {"type", item.type}};
    const bool kept = JsonLines(OutboxPath()).Append(record);
    // Runs even when the record was not kept; the return value speaks for the outbox alone. A
    // share without a message copies its subject instead.
    if (Clipboard()) Clipboard()(item.message.empty() ? item.subject : item.message);
    engine::Log::InfoF("Share", "{} share \"{}\"{}", item.file.empty() ? "Text" : "File", item.subject,
                       item.file.empty() ? std::string() : " of " + item.file);
    return kept;
}

void Share::SetClipboardHook(ClipboardHook hook) { Clipboard() = std::move(hook); }

void Share::Reset() { Clipboard() = nullptr; }

}  // namespace sdk
