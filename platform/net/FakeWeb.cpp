/*
 * Plays scripted replies into transfers, with no thread or socket of its own. Start picks the
 * reply for an address and queues it with the transfer; each Pump then runs Step once on every
 * queued entry and drops those that have settled. The transfer sees the same sequence as in a real
 * fetch: Open, OnResponse, OnData for each chunk, then Finish.
 */
#include "platform/net/FakeWeb.h"

#include <algorithm>

namespace engine {

FakeWeb::Reply FakeWeb::Body(std::string text, long status) {
    Reply reply;
    reply.status = status;
    reply.chunks.push_back(std::move(text));
    return reply;
}

FakeWeb::Reply FakeWeb::Failure(std::string networkError) {
    Reply reply;
    reply.status = 0;
    reply.networkError = std::move(networkError);
    return reply;
}

void FakeWeb::Route(std::string urlPrefix, Reply reply) {
    const auto same = std::find_if(routes.begin(), routes.end(),
                                   [&](const RouteEntry& entry) { return entry.prefix == urlPrefix; });
    // A prefix routed twice keeps its last reply. Transfers already running hold their own copy
    // and go on with the earlier one.
    if (same != routes.end()) {
        same->reply = std::move(reply);
        return;
    }
    routes.push_back({std::move(urlPrefix), std::move(reply)});
}

const FakeWeb::Reply* FakeWeb::Find(const std::string& url) const {
    const RouteEntry* best = nullptr;
    for (const auto& entry : routes) {
        const bool matches = url.compare(0, entry.prefix.size(), entry.prefix) == 0;
        if (matches && (!best || entry.prefix.size() > best->prefix.size())) {
            best = &entry;
        }
    }
    return best ? &best->reply : nullptr;
}

bool FakeWeb::Start(const std::shared_ptr<WebTransfer>& transfer, const WebUrl& target) {
    const Reply* reply = Find(transfer->setup().url);
    // A routed address is served whatever its scheme: the test stands in for
    // the network. Unrouted web addresses never reach the real one.
    const bool web = target.scheme == WebScheme::Http || target.schemeName == "http";
    if (!reply && !web) {
        return false;
    }
    sentSetups.push_back(transfer->setup());
    if (!transfer->Open()) {
        // Still true: the transfer was taken over, so the caller must not pass it on to the
        // network or disk.
        return true;
    }
    if (!reply) {
        transfer->Finish("No fake route for " + transfer->setup().url);
        return true;
    }
    running.push_back({transfer, *reply});
    return true;
}

namespace {

std::int64_t ChunksTotal(const FakeWeb::Reply& reply) {
    std::int64_t total = 0;
    for (const auto& chunk : reply.chunks) {
        total += static_cast<std::int64_t>(chunk.size());
    }
    return total;
}

}  // namespace

// Delivers the next chunk; false once the transfer is settled.
bool FakeWeb::Step(Running& run) {
    WebTransfer& transfer = *run.transfer;
    if (transfer.isDone()) {
        return false;
    }
    const Reply& reply = run.reply;
    if (!run.answered) {
        // Chunks "abc" and "de" announce 5 bytes unless the reply sets its own contentLength,
        // which need not agree with them.
        transfer.OnResponse(reply.status, reply.contentLength.value_or(ChunksTotal(reply)));
        run.answered = true;
    }
    if (run.next < reply.chunks.size()) {
        const std::string& chunk = reply.chunks[run.next++];
        if (!transfer.OnData(chunk.data(), chunk.size())) {
            transfer.Finish();
            return false;
        }
    }
    // The last chunk and the finish share a pump, so a one-chunk reply settles in its first step,
    // as does a failure without chunks. A stalled reply stays queued until its transfer is done by
    // other means, such as an abort.
    if (run.next < reply.chunks.size() || reply.stall) {
        return true;
    }
    transfer.Finish(reply.networkError);
    return false;
}

void FakeWeb::Pump() {
    std::erase_if(running, [](Running& run) { return !Step(run); });
}

}  // namespace engine
