#pragma once
// A stand-in for the network: tests install one to answer requests from a
// script instead of a server.
#include "platform/net/WebTransfer.h"
#include "platform/net/WebUrl.h"

#include <memory>

namespace engine {

class IWebTransport {
public:
    virtual ~IWebTransport() = default;
    // Takes the transfer over and answers true, or answers false to leave it
    // to the real network or disk. Called on the main thread by Send.
    virtual bool Start(const std::shared_ptr<WebTransfer>& transfer, const WebUrl& target) = 0;
    // Moves the transfers it carries on by one step; called once per frame.
    virtual void Pump() = 0;
};

}  // namespace engine
