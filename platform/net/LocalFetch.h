#pragma once
// Reads a local file as the body of a transfer, in chunks, so that file
// addresses report progress and honour aborts and time-outs like downloads.
#include "platform/net/WebTransfer.h"

#include <string>

namespace engine {

class LocalFetch {
public:
    static void Run(WebTransfer& transfer, const std::string& path);
};

}  // namespace engine
