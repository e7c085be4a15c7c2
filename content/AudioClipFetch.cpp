/*
 * Turns an address into a decoded clip in steps that Poll drives: the constructor starts a web
 * fetch or, for a local file, the decode at once; Poll swaps a finished fetch for a decode, and
 * Finish records the clip or the reason. Once ended is set, Poll only returns true and the outcome
 * stays as it is.
 */
#include "content/AudioClipFetch.h"

#include "platform/audio/AudioDecodeJob.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebUrl.h"

#include <vector>

AudioClipFetch::AudioClipFetch(const std::string& url, std::string clipName) : name(std::move(clipName)) {
    const engine::WebUrl target = engine::WebUrl::Parse(url);
    if (target.scheme == engine::WebScheme::Unsupported) {
        Finish(nullptr, target.problem);
        return;
    }
    if (target.scheme == engine::WebScheme::Local) {
        localPath = target.localPath;
        StartDecode();
        return;
    }
    fetchesFirst = true;
    fetch = engine::WebRequest::Get(url);
    fetch->Send();
}

AudioClipFetch::~AudioClipFetch() { Abort(); }

void AudioClipFetch::StartDecode() {
    if (fetch) {
        // The body is copied out before the request that held it is released.
        const auto body = fetch->data();
        decode = engine::AudioDecoder::DecodeAsync(std::vector<std::uint8_t>(body.begin(), body.end()), name);
        fetch.reset();
        return;
    }
    decode = engine::AudioDecoder::DecodeAsync(std::filesystem::path(localPath), name);
}

void AudioClipFetch::Finish(std::shared_ptr<engine::AudioClip> clip, std::string error) {
    ended = true;
    result = std::move(clip);
    problem = std::move(error);
}

bool AudioClipFetch::Poll() {
    if (ended) return true;
    if (fetch) {
        if (!fetch->isDone()) return false;
        if (fetch->isNetworkError() || fetch->isHttpError() || fetch->isAborted() || !fetch->error().empty()) {
            // DOLoadAudioClip tells a failure by a non-empty error, so a request that gives no
            // text gets one here.
            Finish(nullptr, fetch->error().empty() ? "Unknow error" : fetch->error());
            fetch.reset();
            return true;
        }
        StartDecode();
    }
    if (!decode || !decode->isDone()) return false;
    // The decoder says what is wrong; the message also says with which file.
    const std::string where = localPath.empty() ? name : localPath;
    Finish(decode->clip(), decode->error().empty() ? std::string() : "Cannot decode " + where + ": " + decode->error());
    decode.reset();
    return true;
}

double AudioClipFetch::progress() const {
    if (ended) return 1.0;
    // A web load at 0.6 of its fetch reads 0.3 and at half its decode 0.75; a local one at half
    // its decode reads 0.5.
    if (fetch) return fetch->progress() * 0.5;
    const double decoded = decode ? decode->progress() : 0.0;
    return fetchesFirst ? 0.5 + decoded * 0.5 : decoded;
}

void AudioClipFetch::Abort() {
    if (fetch) fetch->Abort();
    if (decode) decode->Cancel();
    fetch.reset();
    decode.reset();
    // An outcome already recorded is kept, so aborting after the end loses nothing.
    if (!ended) Finish(nullptr, "Aborted");
}
