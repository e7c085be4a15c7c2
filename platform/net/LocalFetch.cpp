/*
 * Feeds a regular file from the disk into a transfer on the calling thread. Run turns down methods
 * other than GET, lets Check look at the path and size, then announces the size and passes the
 * content on in chunks. Each way out of Run calls Finish once, with a message when something
 * failed.
 */
#include "platform/net/LocalFetch.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The reason a path cannot be read, or empty when it can.
std::string Check(const std::string& path, const WebRequestSetup& setup, std::int64_t& size) {
    std::error_code error;
    const auto kind = std::filesystem::status(path, error).type();
    if (kind == std::filesystem::file_type::not_found) {
        return "File not found: " + path;
    }
    if (kind != std::filesystem::file_type::regular) {
        return "Not a readable file: " + path;
    }
    size = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    if (error) {
        return "Cannot read " + path + ": " + error.message();
    }
    // A cap of 0 or less turns this test off; a file of exactly maxBytes is let through.
    if (setup.maxBytes > 0 && size > setup.maxBytes) {
        return fmt::format("File larger than {} bytes: {}", setup.maxBytes, path);
    }
    return {};
}

}  // namespace

void LocalFetch::Run(WebTransfer& transfer, const std::string& path) {
    if (transfer.setup().method != "GET") {
        transfer.Finish("Local files can only be read with GET");
        return;
    }
    std::int64_t size = 0;
    if (std::string problem = Check(path, transfer.setup(), size); !problem.empty()) {
        transfer.Finish(std::move(problem));
        return;
    }
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        transfer.Finish("Cannot read " + path + ": " + std::strerror(errno));
        return;
    }
    // A file has no HTTP status, so 0 is reported in its place.
    transfer.OnResponse(0, size);
    const double timeout = transfer.setup().timeoutSeconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    std::array<char, kChunkBytes> chunk{};
    while (!transfer.abortRequested()) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        // A refused chunk leaves the loop for the plain Finish at the end, as an abort request
        // does.
        if (got > 0 && !transfer.OnData(chunk.data(), got)) {
            break;
        }
        // A short read means end of file or a read error, and ferror tells which. A file of 100
        // KiB gives 65536 bytes, then 36864 and finishes; one of exactly 64 KiB needs a second
        // read that returns 0.
        if (got < chunk.size()) {
            transfer.Finish(std::ferror(file.get()) ? "Cannot read " + path : std::string());
            return;
        }
        // Checked after the short read, so a file whose last chunk came in late still finishes
        // normally.
        if (timeout > 0.0 && std::chrono::steady_clock::now() >= deadline) {
            transfer.Finish(DeadlineMessage(timeout), true);
            return;
        }
    }
    transfer.Finish();
}

}  // namespace engine
