#pragma once
// An append-only log of JSON records, one per line, that the service
// stand-ins write what they would have sent into. Each record goes out in a
// single append, so a killed game leaves only whole lines (at most one cut
// last line, which readers skip). Past maxBytes the file moves to "<path>.1"
// (replacing an older one) and a new file starts, so the log stays bounded.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace sdk {

class JsonLines {
public:
    static constexpr std::size_t DefaultMaxBytes = 4u << 20;

    explicit JsonLines(std::string path, std::size_t maxBytes = DefaultMaxBytes);

    // False (and an error in the log) when the record could not be written whole.
    bool Append(const nlohmann::json& record) const;

    // The current file's whole records, oldest first; broken lines are skipped.
    std::vector<nlohmann::json> Read() const;
    static std::vector<nlohmann::json> Read(const std::string& path);

    const std::string& path() const { return path_; }

    // Refused at read time, so a foreign huge file is not loaded whole.
    static constexpr std::size_t MaxReadBytes = 64u << 20;

private:
    void RotateIfFull(std::size_t adding) const;

    std::string path_;
    std::size_t maxBytes_;
};

}  // namespace sdk
