#include "app/ImportSession.h"

#include "content/FileExtend.h"
#include "content/FileUtils.h"
#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "content/OwnSong.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Tag = "Import";
constexpr int ExitNotImported = 2;
constexpr int ExitNotSaved = 4;

struct Analysis {
    bool answered = false;
    NoteList notes;
    FileStatus status = FileStatus::Download;
};

// The stage id the file gives, or why it gives none or one already taken.
std::string CheckPicked(const fs::path& source, std::string& id) {
    std::error_code code;
    if (!fs::is_regular_file(source, code)) return "no file at " + source.string();
    const auto size = fs::file_size(source, code);
    if (code) return "cannot read " + source.string() + " (" + code.message() + ")";
    if (size > engine::AudioDecoder::maxInputBytes)
        return fmt::format("{} is too large for a song ({} bytes, at most {})", source.string(), size,
                           engine::AudioDecoder::maxInputBytes);
    id = OwnSong::StageId(source.string());
    if (id.empty()) return "the file name " + source.filename().string() + " has no extension to cut a stage id from";
    const auto& stages = DataManager::StageDatas();
    if (!stages) return "no song list to add the song to";
    if (stages->Find(id))
        return "Song is exit: " + FileUtils::GetNameByPath(source.string()) + " is exit! Please choose another song!";
    return {};
}

// The picker's copy: the file under its own name in the data folder's song
// folder, where nothing else of the game lives. Empty on failure, with why.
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
    fs::copy_file(source, copy, fs::copy_options::none, code);
    if (code) {
        fs::remove(copy, probe);
        why = "cannot copy " + source.string() + " into the data folder: " + code.message();
        return {};
    }
    made = true;
    return copy.string();
}

// The imported song at the top of the catalogue, selected, and saved; the
// save's error, or "".
std::string AddAndSave(const std::string& id, const std::string& address, const std::string& location) {
    const std::shared_ptr<Velora::Data::StageData> stage = OwnSong::NewEntry(1);
    OwnSong::FillImported(*stage, address, location, id);
    stage->isUnlocked = true;
    const auto& stages = DataManager::StageDatas();
    stages->list.insert(stages->list.begin(), stage);
    stages->UpdateIndex();
    stages->SetCurrent(stage);
    DataManager::Save(true);
    return DataManager::lastSaveError();
}

}  // namespace

void ImportSession::OnFrame() {
    if (started || done || !DataManager::IsLoaded() || GameStateManager::CurrentState() != GameState::Idle) return;
    started = true;
    StartRoutine(Import());
}

engine::Routine ImportSession::Import() {
    const fs::path source = fs::absolute(picked);
    std::string id;
    if (std::string why = CheckPicked(source, id); !why.empty()) {
        Fail(why);
        co_return;
    }
    std::string why;
    bool made = false;
    const std::string copy = CopyIntoData(source, why, made);
    if (copy.empty()) {
        Fail(why);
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
        Fail(fmt::format("{}: {}", ToString(audioStatus), audioError.empty() ? "the audio did not load" : audioError));
        co_return;
    }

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
    if (analysis->status != FileStatus::Success || !OwnSong::HasEnoughNotes(analysis->notes)) {
        Fail(fmt::format("Something wrong... try another song! (the analysis answered {} with {} notes, more than "
                         "{} are needed)",
                         ToString(analysis->status), OwnSong::CountNotes(analysis->notes), OwnSong::MinNotes));
        co_return;
    }

    std::string location;
    FileStatus written = FileStatus::Fail;
    MidiUtils::ConvertToFileMidi(analysis->notes, OwnSong::NoteFileName(id),
                                 [&location, &written](const std::string& path, FileStatus status) {
                                     location = path;
                                     written = status;
                                 });
    if (written != FileStatus::Success) {
        Fail("Something wrong... try another song! (the note file was not written: " + std::string(ToString(written)) +
             ")");
        co_return;
    }

    if (const std::string error = AddAndSave(id, address, location); !error.empty()) {
        Finish(ExitNotSaved, "import failed: the save was not written: " + error);
        co_return;
    }
    engine::Log::InfoF(Tag, "Imported '{}' ({} notes) from {}", id, OwnSong::CountNotes(analysis->notes), address);
    Finish(0, id);
}

void ImportSession::Fail(const std::string& reason) {
    engine::Log::Error(Tag, reason);
    if (!madeCopy.empty()) FileExtend::Delete(madeCopy);
    Finish(ExitNotImported, "import failed: " + reason);
}

void ImportSession::Finish(int code, std::string text) {
    done = true;
    exit = code;
    std::replace(text.begin(), text.end(), '\n', ' ');
    line = std::move(text);
    engine::Application::Instance().RequestQuit();
}
