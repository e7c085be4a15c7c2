/*
 * Turns the text of a sprite table into checked entries and a list of problems. Load reads the
 * file and hands its text to Parse, which checks size and header before it gives the lines to
 * ParseLine. A line is taken whole or not at all: a failed check adds one numbered problem and
 * reading goes on with the next line. Find serves lookups and also the check for duplicates during
 * parsing.
 */
#include "ui/SpriteTable.h"

#include "platform/store/FileSystem.h"

#include <charconv>
#include <fmt/format.h>

#include <array>

namespace {

constexpr std::size_t Columns = 8;
constexpr std::size_t MaxNameLength = 32;

// Taking off the '\r' lets a file with Windows line ends still match the header exactly.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// The end check turns down trailing text such as "12px", which from_chars alone would read as 12.
// On failure out may already hold an out-of-range number, so use it only after a true result.
bool Whole(std::string_view s, int low, int high, int& out) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    return error == std::errc() && end == s.data() + s.size() && out >= low && out <= high;
}

bool IsName(std::string_view s) {
    if (s.empty() || s.size() > MaxNameLength) return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

std::optional<SpriteTable::Entry> SpriteTable::ParseLine(std::string_view line, std::string& problem) {
    std::array<std::string_view, Columns> cells;
    std::size_t count = 0;
    // Running on while start equals the length counts an empty last cell: "a," gives two cells,
    // "a" and an empty one.
    for (std::size_t start = 0; start <= line.size(); ++count) {
        const std::size_t comma = std::min(line.find(',', start), line.size());
        if (count == Columns) {
            problem = "more than eight columns";
            return std::nullopt;
        }
        cells[count] = Trim(line.substr(start, comma - start));
        start = comma + 1;
    }
    if (count != Columns) {
        problem = "fewer than eight columns";
        return std::nullopt;
    }
    Entry entry;
    if (!IsName(cells[0])) {
        problem = "the name is not lower case letters, digits and _";
        return std::nullopt;
    }
    entry.name = cells[0];
    entry.file = engine::FileSystem::SanitizeFileName(cells[1]);
    // A name that sanitizing would change is refused, not quietly replaced.
    if (entry.file.empty() || entry.file != cells[1]) {
        problem = "the file is not a plain file name";
        return std::nullopt;
    }
    if (!Whole(cells[2], 1, MaxSide, entry.width) || !Whole(cells[3], 1, MaxSide, entry.height)) {
        problem = "the size is not a whole number of pixels";
        return std::nullopt;
    }
    std::array<int, 4> border{};
    for (std::size_t i = 0; i < border.size(); ++i) {
        if (!Whole(cells[4 + i], 0, MaxSide, border[i])) {
            problem = "a border is not a whole number of pixels";
            return std::nullopt;
        }
    }
    // Borders that meet leave no middle to stretch.
    if (border[0] + border[2] > entry.width || border[1] + border[3] > entry.height) {
        problem = "the borders are wider than the picture";
        return std::nullopt;
    }
    entry.border = glm::vec4(border[0], border[1], border[2], border[3]);
    return entry;
}

SpriteTable SpriteTable::Parse(std::string_view text) {
    SpriteTable table;
    if (text.size() > MaxBytes) {
        table.problems_.push_back(fmt::format("larger than {} bytes", MaxBytes));
        return table;
    }
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (++lineNumber == 1) {
            if (line == Header) continue;
            table.problems_.push_back("the first line is not the header");
            return table;
        }
        if (line.empty()) continue;
        // Only accepted entries count towards the cap, so rejected lines use up no room. The
        // entries read so far are kept.
        if (table.entries_.size() == MaxEntries) {
            table.problems_.push_back(fmt::format("more than {} pictures", MaxEntries));
            break;
        }
        std::string problem;
        std::optional<Entry> entry = ParseLine(line, problem);
        // The first entry of a name wins. ParseLine sets a problem whenever it returns nothing, so
        // an empty problem means entry can be dereferenced below.
        if (entry && table.Find(entry->name) != nullptr) problem = "the name is listed twice";
        if (!problem.empty()) {
            table.problems_.push_back(fmt::format("line {}: {}", lineNumber, problem));
            continue;
        }
        table.entries_.push_back(std::move(*entry));
    }
    // Only a text of zero length counts no line; a lone header gives no entries and no problem.
    if (lineNumber == 0) table.problems_.push_back("the table is empty");
    return table;
}

SpriteTable SpriteTable::Load(const std::string& path) {
    std::string error;
    const std::optional<std::string> text = engine::FileSystem::ReadAll(path, MaxBytes, &error);
    if (!text) {
        SpriteTable table;
        table.problems_.push_back(fmt::format("{} cannot be read: {}", path, error.empty() ? "missing" : error));
        return table;
    }
    return Parse(*text);
}

const SpriteTable::Entry* SpriteTable::Find(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}
