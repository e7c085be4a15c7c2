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

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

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

Outcome Failed(Failure failure, std::string title, std::string message, std::string detail) {
    Outcome outcome;
    outcome.failure = failure;
    outcome.title = std::move(title);
    outcome.message = std::move(message);
    outcome.detail = std::move(detail);
    return outcome;
}

Outcome AudioFailed(const std::string& reason) { return Failed(Failure::Audio, "Fail", reason, reason); }

Outcome NotesFailed(const std::string& why) {
    return Failed(Failure::Notes, {}, std::string(OwnSongImport::NotesText),
                  std::string(OwnSongImport::NotesText) + " (" + why + ")");
}

// Why the file cannot be a song's source; "" when it can.
std::string Unreadable(const fs::path& source) {
    std::error_code code;
    if (!fs::is_regular_file(source, code)) return "no file at " + source.string();
    const auto size = fs::file_size(source, code);
    if (code) return "cannot read " + source.string() + " (" + code.message() + ")";
    if (size > engine::AudioDecoder::maxInputBytes)
        return fmt::format("{} is too large for a song ({} bytes, at most {})", source.string(), size,
                           engine::AudioDecoder::maxInputBytes);
    return {};
}

// The stage id the file gives, or the outcome that stops the import.
Outcome CheckId(const fs::path& source, std::string& id) {
    const std::string name = FileUtils::GetNameByPath(source.string());
    const std::string exists = name + " is exit! Please choose another song!";
    id = OwnSong::StageId(source.string());
    // No id is the empty entry's own: that song "exists" already.
    if (id.empty())
        return Failed(Failure::Exists, std::string(OwnSongImport::ExistsTitle), exists,
                      "the file name " + source.filename().string() + " has no extension to cut a stage id from");
    const auto& stages = DataManager::StageDatas();
    if (!stages) return AudioFailed("no song list to add the song to");
    if (stages->Find(id))
        return Failed(Failure::Exists, std::string(OwnSongImport::ExistsTitle), exists, "Song is exit: " + exists);
    return {};
}

// The song's own copy in the data folder's song folder, where nothing else
// of the game lives. Empty on failure, with why; made tells whether this
// import made it.
std::string CopyIntoData(const fs::path& source, std::string& why, bool& made) {
    const fs::path folder = fs::absolute(fs::path(engine::Paths::persistentDataPath()) / OwnSong::CopyFolder);
    const fs::path copy = folder / source.filename();
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        why = "cannot make the song folder " + folder.string() + ": " + code.message();
        return {};
    }
    std::error_code probe;
    // Picked from the song folder itself: that file is the copy.
    if (fs::is_regular_file(fs::symlink_status(copy, probe)) && fs::equivalent(source, copy, probe)) return copy.string();
    // A stale copy, or a link, goes first: the copy is made afresh, never written through a link.
    fs::remove(copy, probe);
    // Always a copy: the picked file stays where it is, whatever folder it is in.
    fs::copy_file(source, copy, fs::copy_options::none, code);
    if (code) {
        fs::remove(copy, probe);
        why = "cannot copy " + source.string() + " into the data folder: " + code.message();
        return {};
    }
    made = true;
    return copy.string();
}

}  // namespace

engine::Routine OwnSongImport::Run(std::string picked, AudioLoaded audioLoaded, Done done) {
    std::string madeCopy;
    const auto finish = [&](Outcome outcome) {
        if (outcome.failure != Failure::None) {
            engine::Log::Error(Tag, "Import failed: " + outcome.detail);
            if (!madeCopy.empty()) FileExtend::Delete(madeCopy);
        }
        if (done) done(outcome);
    };
    if (picked.empty()) {
        finish(Failed(Failure::NoPath, {}, std::string(NoPathText), "the picker answered no file"));
        co_return;
    }
    const fs::path source = fs::absolute(picked);
    if (const std::string why = Unreadable(source); !why.empty()) {
        finish(AudioFailed(why));
        co_return;
    }
    std::string id;
    if (Outcome stop = CheckId(source, id); stop.failure != Failure::None) {
        finish(std::move(stop));
        co_return;
    }
    std::string why;
    bool made = false;
    const std::string copy = CopyIntoData(source, why, made);
    if (copy.empty()) {
        finish(AudioFailed(why));
        co_return;
    }
    if (made) madeCopy = copy;
    const std::string address = "file://" + copy;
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
        address, OwnSong::AudioFileName(id), true);
    if (audioStatus != FileStatus::Success || !clip) {
        const std::string error = audioError.empty() ? "the audio did not load" : audioError;
        finish(Failed(Failure::Audio, std::string(ToString(audioStatus)), error,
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
