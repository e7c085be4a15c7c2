#pragma once
// Polling helpers and a scratch folder for the net tests.
#include "platform/net/WebRequest.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace engine::test {

// Polls like a frame loop would; false when the limit passes first.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(5));
bool WaitDone(const WebRequest& request);

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string Path(const std::string& name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

}  // namespace engine::test
