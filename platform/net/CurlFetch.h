#pragma once
// Carries an http(s) transfer through libcurl on the calling (worker) thread.
#include "platform/net/WebTransfer.h"

namespace engine {

class CurlFetch {
public:
    // Returns when the transfer is finished; RequestAbort makes it return soon.
    static void Run(WebTransfer& transfer);
};

}  // namespace engine
