#include "content/FileUtils.h"

#include "core/LevelMode.h"
#include "core/TrackData.h"

#include <memory>
#include <optional>

namespace {

constexpr std::string_view kSpaces = " \t\r\n\v\f";

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kSpaces);
    return std::string(text.substr(first, last - first + 1));
}

std::string_view LastPart(std::string_view pathOrUrl) {
    const std::size_t slash = pathOrUrl.rfind('/');
    return slash == std::string_view::npos ? pathOrUrl : pathOrUrl.substr(slash + 1);
}

// The last part's text before its first ".", untrimmed; nullopt without a ".".
std::optional<std::string> BaseName(std::string_view pathOrUrl) {
    const std::string_view last = LastPart(pathOrUrl);
    const std::size_t dot = last.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(last.substr(0, dot));
}

// Builds a new string rather than replacing in place: g++ 12 at -O2 warns
// falsely (-Wrestrict) about std::string::replace here.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string FileUtils::GetNameByPath(std::string_view pathOrUrl) {
    if (pathOrUrl.empty()) return {};
    const std::optional<std::string> base = BaseName(pathOrUrl);
    return base ? Trim(*base) : std::string();
}

std::string FileUtils::GetIdByPath(std::string_view pathOrUrl) {
    if (pathOrUrl.empty()) return {};
    std::optional<std::string> base = BaseName(pathOrUrl);
    if (!base) return {};
    ReplaceAll(*base, " - ", "_");
    ReplaceAll(*base, "-", "_");
    ReplaceAll(*base, " ", "_");
    return Trim(*base);
}

std::string FileUtils::PlainName(std::string_view text) {
    std::string plain(text.substr(0, maxPlainName));
    for (char& c : plain) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!kept) c = '_';
    }
    return plain;
}

Velora::Data::StageData& FileUtils::UpdateInfo(Velora::Data::StageData& stageData, const std::string& pathOrUrlMp3,
                                               const std::string& pathOrUrlMid) {
    if (pathOrUrlMp3.empty()) return stageData;
    const std::string_view last = LastPart(pathOrUrlMp3);
    const std::string base = Trim(BaseName(pathOrUrlMp3).value_or(std::string()));
    if (last.find('-') != std::string_view::npos) {
        const std::size_t lastDash = base.rfind('-');
        stageData.name = Trim(std::string_view(base).substr(0, base.find('-')));
        stageData.description = Trim(lastDash == std::string::npos ? base : base.substr(lastDash + 1));
    } else {
        stageData.name = base;
    }
    stageData.id = GetIdByPath(pathOrUrlMp3);
    auto track = std::make_shared<Velora::Data::TrackData>(LevelMode::Easy);
    track->urlMp3 = pathOrUrlMp3;
    if (!pathOrUrlMid.empty()) track->urlMid = pathOrUrlMid;
    stageData.trackDatas = {track};
    return stageData;
}
