#include "content/OwnSongImport.h"

#include "content/FileUtils.h"
#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "content/OwnSong.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/StageDatas.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/net/WebUrl.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

using Velora::Data::StageData;

namespace {

namespace fs = std::filesystem;
using Outcome = OwnSongImport::Outcome;
using Failure = OwnSongImport::Failure;

constexpr std::string_view Tag = "OwnSong";

struct Analysis {
    bool answered = false;
    NoteList notes;
    FileStatus status = FileStatus::Download;
};

// The ways a picked file fails to become a song, as the player reads them;
// the technical reason goes to the log.
enum class Problem { Unreadable, TooLarge, NotAudio, Damaged, TooShort, TooLong, NoSpace, SongFolder, TimeOut };

// Each problem's language key; the text in English is the key's English value.
const char* PlayerKey(Problem problem) {
    switch (problem) {
    case Problem::Unreadable: return "base_SongUnreadable";
    case Problem::TooLarge: return "base_SongTooLarge";
    case Problem::NotAudio: return "base_SongNotAudio";
    case Problem::Damaged: return "base_SongDamaged";
    case Problem::TooShort: return "base_SongTooShort";
    case Problem::TooLong: return "base_SongTooLong";
    case Problem::NoSpace: return "base_SongNoSpace";
    case Problem::SongFolder: return "base_SongFolder";
    case Problem::TimeOut: return "base_SongTimeOut";
    }
    return "";
}

std::string PlayerText(Problem problem) {
    switch (problem) {
    case Problem::Unreadable: return "This file cannot be read. Please choose another song.";
    case Problem::TooLarge: return "This song file is too large. Please choose a smaller one.";
    case Problem::NotAudio:
        return "This file is not a song the game can play. Please choose an MP3, WAV, OGG or FLAC file.";
    case Problem::Damaged: return "This song file is damaged or incomplete. Please choose another copy.";
    case Problem::TooShort:
        return fmt::format("This song is too short. Please choose one longer than {:g} seconds.",
                           FileExtend::MinClipLength);
    case Problem::TooLong: return "This song is too long for the game. Please choose a shorter one.";
    case Problem::NoSpace: return "There is not enough space to add this song. Please free some space and try again.";
    case Problem::SongFolder: return "The game could not keep the song in its data folder.";
    case Problem::TimeOut: return "The song took too long to open. Please try again.";
    }
    return {};
}

// The loader says why a clip did not load in text: its minimum length check,
// or the decoder's reason after "Cannot decode PATH: ".
Problem ProblemOfLoad(FileStatus status, std::string_view error, const std::string& path) {
    if (status == FileStatus::TimeOut) return Problem::TimeOut;
    const std::string where = "Cannot decode " + path + ": ";
    if (error.starts_with(where)) error.remove_prefix(where.size());
    static constexpr std::pair<std::string_view, Problem> reasons[] = {
        {"Clip samples", Problem::TooShort},      {"truncated file", Problem::Damaged},
        {"damaged audio", Problem::Damaged},      {"broken audio", Problem::Damaged},
        {"too long", Problem::TooLong},           {"file too large", Problem::TooLarge},
        {"cannot read", Problem::Unreadable},
    };
    for (const auto& [start, problem] : reasons)
        if (error.starts_with(start)) return problem;
    return Problem::NotAudio;
}

Outcome Failed(Failure failure, std::string title, std::string message, std::string detail) {
    Outcome outcome;
    outcome.failure = failure;
    outcome.title = std::move(title);
    outcome.message = std::move(message);
    outcome.detail = std::move(detail);
    return outcome;
}

Outcome Keyed(Outcome outcome, std::string titleKey, std::string messageKey, std::string value = {}) {
    outcome.titleKey = std::move(titleKey);
    outcome.messageKey = std::move(messageKey);
    outcome.value = std::move(value);
    return outcome;
}

Outcome AudioFailed(Problem problem, std::string detail) {
    return Keyed(Failed(Failure::Audio, std::string(OwnSongImport::AudioTitle), PlayerText(problem), std::move(detail)),
                 "base_CannotAddSong", PlayerKey(problem), fmt::format("{:g}", FileExtend::MinClipLength));
}

Outcome NotesFailed(const std::string& why) {
    return Keyed(Failed(Failure::Notes, {}, std::string(OwnSongImport::NotesText), why), "", "base_TryAnotherSong");
}

// Whether the file can be a song's source; failure None when it can.
Outcome CheckReadable(const fs::path& source) {
    std::error_code code;
    if (!fs::is_regular_file(source, code)) return AudioFailed(Problem::Unreadable, "no file at " + source.string());
    const auto size = fs::file_size(source, code);
    if (code) return AudioFailed(Problem::Unreadable, "cannot read " + source.string() + " (" + code.message() + ")");
    if (size > engine::AudioDecoder::maxInputBytes)
        return AudioFailed(Problem::TooLarge, fmt::format("{} is too large for a song ({} bytes, at most {})",
                                                          source.string(), size, engine::AudioDecoder::maxInputBytes));
    return {};
}

// The stage id the file gives, or the outcome that stops the import.
Outcome CheckId(const fs::path& source, std::string& id) {
    const std::string name = FileUtils::GetNameByPath(source.string());
    const std::string exists = name + " is exit! Please choose another song!";
    id = OwnSong::StageId(source.string());
    // No id is the empty entry's own: that song "exists" already.
    if (id.empty())
        return Keyed(Failed(Failure::Exists, std::string(OwnSongImport::ExistsTitle), exists,
                            "the file name " + source.filename().string() + " has no extension to cut a stage id from"),
                     "base_SongIsExitTitle", "base_SongIsExit", name);
    const auto& stages = DataManager::StageDatas();
    if (!stages) return AudioFailed(Problem::SongFolder, "no song list to add the song to");
    if (stages->Find(id))
        return Keyed(Failed(Failure::Exists, std::string(OwnSongImport::ExistsTitle), exists,
                            "the song list has a stage of id " + id + " already"),
                     "base_SongIsExitTitle", "base_SongIsExit", name);
    return {};
}

fs::path SongFolderPath() {
    return fs::absolute(fs::path(engine::Paths::persistentDataPath()) / OwnSong::CopyFolder);
}

// The data folder's song folder, made when missing; empty (with why) when
// what is there is no real folder: a link would take the copy out of the
// data folder, where the next start refuses it.
fs::path SongFolder(std::string& why) {
    const fs::path folder = SongFolderPath();
    std::error_code code;
    fs::file_status status = fs::symlink_status(folder, code);
    if (status.type() == fs::file_type::not_found) {
        fs::create_directory(folder, code);
        if (code) {
            why = "cannot make the song folder " + folder.string() + ": " + code.message();
            return {};
        }
        status = fs::symlink_status(folder, code);
    }
    if (fs::is_directory(status)) return folder;
    why = folder.string() + (fs::is_symlink(status) ? " is a link" : " is no folder") +
          ": no song is written through it";
    return {};
}

// A temporary ("NAME.PID-N.tmp") this program is making: the sweep leaves it.
bool IsOwnTemporary(std::string_view name) {
    if (!engine::AtomicFile::IsTemporary(name)) return false;
    name.remove_suffix(std::string_view(".tmp").size());
    const std::string_view id = name.substr(name.rfind('.') + 1);
    return id.substr(0, id.find('-')) == std::to_string(::getpid());
}

// The file names the catalogue's stages refer to; nothing without a catalogue.
std::optional<std::set<std::string>> OwnedNames() {
    const auto& stages = DataManager::StageDatas();
    if (!stages) return std::nullopt;
    std::set<std::string> names;
    for (const auto& stage : stages->list) {
        if (!stage) continue;
        for (const auto& track : stage->trackDatas) {
            if (!track) continue;
            for (const std::string* url : {&track->urlMp3, &track->urlMid}) {
                const engine::WebUrl parsed = engine::WebUrl::Parse(*url);
                const std::string path = parsed.scheme == engine::WebScheme::Local ? parsed.localPath : *url;
                // By name alone: a stage whose address names another data folder still keeps its copy.
                if (!path.empty()) names.insert(fs::path(path).filename().string());
            }
        }
    }
    return names;
}

// A save the game could not read is set aside as "GameData.gd.corrupt" or,
// written by a newer build, as "GameData.gd.vN" (the backup likewise).
bool SaveKeptAside() {
    const std::string save = std::string(DataManager::SaveName) + ".gd";
    for (const std::string& name : engine::FileSystem::List(engine::Paths::persistentDataPath())) {
        if (!name.starts_with(save)) continue;
        if (name.find(".corrupt") != std::string::npos) return true;
        const std::size_t version = name.find(".v", save.size());
        const auto digit = [&name](std::size_t at) {
            return at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]));
        };
        if (version != std::string::npos && digit(version + 2)) return true;
    }
    return false;
}

}  // namespace

engine::Routine OwnSongImport::Run(std::string picked, AudioLoaded audioLoaded, Done done) {
    // The temporary copy for as long as it is this import's to take away.
    std::string madeCopy;
    const auto finish = [&](Outcome outcome) {
        if (outcome.failure != Failure::None) {
            engine::Log::Error(Tag, "Import failed: " + outcome.detail);
            if (!madeCopy.empty()) FileExtend::Delete(madeCopy);
        }
        if (done) done(outcome);
    };
    if (picked.empty()) {
        finish(Keyed(Failed(Failure::NoPath, {}, std::string(NoPathText), "the picker answered no file"), "", "base_SomethingWrong"));
        co_return;
    }
    const fs::path source = fs::absolute(picked);
    if (Outcome stop = CheckReadable(source); stop.failure != Failure::None) {
        finish(std::move(stop));
        co_return;
    }
    std::string id;
    if (Outcome stop = CheckId(source, id); stop.failure != Failure::None) {
        finish(std::move(stop));
        co_return;
    }
    // The file picked may be one of the song folder's own.
    SweepSongs(source.filename().string());
    std::string why;
    const fs::path folder = SongFolder(why);
    if (folder.empty()) {
        finish(AudioFailed(Problem::SongFolder, why));
        co_return;
    }
    const fs::path copy = folder / source.filename();
    std::error_code probe;
    // Picked from the song folder itself: that file is the copy.
    const bool isCopy = fs::is_regular_file(fs::symlink_status(copy, probe)) && fs::equivalent(source, copy, probe);
    fs::path loaded = copy;
    if (!isCopy) {
        // Always a copy, under a name no stage owns until the song is whole:
        // the picked file stays where it is, whatever folder it is in.
        loaded = engine::AtomicFile::TemporaryName(copy.string());
        const FileUtils::CopyResult copied = FileUtils::CopyToNewFile(source.string(), loaded.string());
        if (copied.end != FileUtils::CopyEnd::Copied) {
            const Problem problem = copied.end == FileUtils::CopyEnd::NoSpace      ? Problem::NoSpace
                                    : copied.end == FileUtils::CopyEnd::Unreadable ? Problem::Unreadable
                                                                                   : Problem::SongFolder;
            finish(AudioFailed(problem, "cannot copy the song into the data folder: " + copied.error));
            co_return;
        }
        madeCopy = loaded.string();
    }
    const std::string address = "file://" + copy.string();
    engine::Log::InfoF(Tag, "Importing {} as '{}'", address, id);

    AudioClipPtr clip;
    FileStatus audioStatus = FileStatus::Fail;
    std::string audioError;
    co_await FileExtend::DOLoadAudioClip(
        [&clip, &audioStatus, &audioError](AudioClipPtr loaded, FileStatus status, const std::string& error) {
            clip = std::move(loaded);
            audioStatus = status;
            audioError = error;
        },
        "file://" + loaded.string(), OwnSong::AudioFileName(id), true);
    if (audioStatus != FileStatus::Success || !clip) {
        const std::string error = audioError.empty() ? "the audio did not load" : audioError;
        finish(AudioFailed(ProblemOfLoad(audioStatus, error, loaded.string()),
                           fmt::format("{}: {}", ToString(audioStatus), error)));
        co_return;
    }
    clip->SetName(FileUtils::GetNameByPath(address));
    if (audioLoaded) audioLoaded(clip);

    // Held by the analysis's callback as well, so a late answer never writes into an ended routine.
    auto analysis = std::make_shared<Analysis>();
    const double songLength = clip->length();
    MidiHelper::GetNotesByClip(
        [analysis, songLength](NoteList notes, FileStatus status) {
            analysis->answered = true;
            analysis->notes = OwnSong::PlayableNotes(std::move(notes), songLength);
            analysis->status = status;
        },
        clip);
    const auto answered = [analysis] { return analysis->answered; };
    co_await engine::Until(answered);
    const int notes = OwnSong::CountNotes(analysis->notes);
    if (analysis->status != FileStatus::Success || !OwnSong::HasEnoughNotes(analysis->notes)) {
        finish(NotesFailed(fmt::format("the analysis answered {} with {} notes, more than {} are needed",
                                       ToString(analysis->status), notes, OwnSong::MinNotes)));
        co_return;
    }

    Outcome imported;
    FileStatus written = FileStatus::Fail;
    MidiUtils::ConvertToFileMidi(analysis->notes, OwnSong::NoteFileName(id),
                                 [&imported, &written](const std::string& path, FileStatus status) {
                                     imported.location = path;
                                     written = status;
                                 });
    if (written != FileStatus::Success) {
        finish(NotesFailed("the note file was not written: " + std::string(ToString(written))));
        co_return;
    }
    // The song takes its own name last, so that a stage saved after this
    // never names a copy that is not whole.
    if (!madeCopy.empty()) {
        std::error_code code;
        fs::rename(madeCopy, copy, code);
        if (code) {
            FileExtend::Delete(imported.location);
            finish(AudioFailed(Problem::SongFolder, "cannot name the copy " + copy.string() + ": " + code.message()));
            co_return;
        }
        madeCopy.clear();
        if (!FileUtils::SyncFolder(folder.string()))
            engine::Log::WarningF(Tag, "The song folder {} was not flushed to disk", folder.string());
    }
    imported.id = id;
    imported.address = address;
    imported.notes = notes;
    engine::Log::InfoF(Tag, "Imported '{}' ({} notes) from {}", id, notes, address);
    finish(std::move(imported));
}

void OwnSongImport::Adopt(StageDatas& stages, const std::shared_ptr<StageData>& stage, const Outcome& imported) {
    if (!stage) return;
    OwnSong::FillImported(*stage, imported.address, imported.location, imported.id);
    stage->isUnlocked = true;
    Place(stages, stage);
    stages.SetCurrent(stage);
}

void OwnSongImport::Place(StageDatas& stages, const std::shared_ptr<StageData>& stage) {
    if (!stage) return;
    std::erase(stages.list, stage);
    // The order the list shows first, so that position 0 is the tutorial's.
    stages.UpdateIndex();
    const std::size_t at = std::min<std::size_t>(1, stages.list.size());
    stages.list.insert(stages.list.begin() + static_cast<std::ptrdiff_t>(at), stage);
    for (std::size_t i = 0; i < stages.list.size(); ++i) stages.list[i]->index = static_cast<std::int32_t>(i);
}

void OwnSongImport::DeleteFiles(const StageData& stage) {
    for (const auto& track : stage.trackDatas) {
        if (!track) continue;
        for (const std::string* url : {&track->urlMp3, &track->urlMid}) {
            if (url->empty()) continue;
            const engine::WebUrl parsed = engine::WebUrl::Parse(*url);
            const std::string path = parsed.scheme == engine::WebScheme::Local ? parsed.localPath : *url;
            FileExtend::Delete(path);
        }
    }
}

int OwnSongImport::SweepSongs(std::string_view keepName) {
    const fs::path folder = SongFolderPath();
    std::error_code code;
    // Never through a link: only the data folder's own files are taken away.
    if (!fs::is_directory(fs::symlink_status(folder, code))) return 0;
    const std::optional<std::set<std::string>> owned = OwnedNames();
    const bool onlyTemporaries = !owned || SaveKeptAside();
    std::vector<fs::path> strays;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::error_code kind;
        const fs::file_status status = it->symlink_status(kind);
        if (kind || !(fs::is_regular_file(status) || fs::is_symlink(status))) continue;
        const std::string name = it->path().filename().string();
        if (engine::AtomicFile::IsTemporary(name)) {
            if (!IsOwnTemporary(name)) strays.push_back(it->path());
            continue;
        }
        if (onlyTemporaries || name == keepName || owned->contains(name)) continue;
        strays.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& stray : strays) {
        std::error_code gone;
        // remove() takes a link away itself, not what it names.
        if (fs::remove(stray, gone)) ++removed;
        else engine::Log::WarningF(Tag, "Cannot remove the song copy {}: {}", stray.string(), gone.message());
    }
    if (removed > 0) engine::Log::InfoF(Tag, "Removed {} song copies no stage owns from {}", removed, folder.string());
    return removed;
}
