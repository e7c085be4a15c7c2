/*
 * Stateless helpers that build the song list's empty entry, trim and count analysed notes, and
 * fill a stage from an import's results. An import takes the id first, then trims the notes,
 * checks their count, and fills the stage last. The notes are shared, so a change made here
 * reaches every list holding them.
 */
#include "content/OwnSong.h"

#include "content/FileUtils.h"
#include "content/LoadGameContent.h"
#include "core/LevelMode.h"
#include "core/MidiType.h"
#include "core/UnlockType.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>

using Velora::Data::StageData;

std::string OwnSong::StageId(std::string_view pathOrUrl) {
    return FileUtils::PlainName(FileUtils::GetIdByPath(pathOrUrl));
}

std::shared_ptr<StageData> OwnSong::NewEntry(int unlockPay) {
    auto entry = std::make_shared<StageData>(LevelMode::Easy);
    entry->trackDatas = {std::make_shared<Velora::Data::TrackData>(LevelMode::Easy)};
    entry->index = 0;
    entry->unlockType = UnlockType::Local;
    entry->name = std::string(EntryName);
    entry->unlockPay = unlockPay;
    entry->count = 1;
    return entry;
}

NoteList OwnSong::PlayableNotes(NoteList notes, double songLength) {
    const double last = songLength - LoadGameContent::SongEndMargin;
    // Null notes and those with an index below 1 stay whatever their time; with last at 57, a note
    // at 57.0 stays and one at 57.5 goes.
    const auto late = std::remove_if(notes.begin(), notes.end(), [last](const NoteDataPtr& note) {
        return note && note->index >= 1 && note->atTime > last;
    });
    if (late == notes.end()) return notes;
    // Logged before the erase, which invalidates late.
    engine::Log::InfoF("OwnSong", "{} notes after {:.2f} s left out: the level ends there",
                       std::distance(late, notes.end()), last);
    notes.erase(late, notes.end());
    // The note now last may still carry its gap to an erased one.
    if (!notes.empty()) notes.back()->deltaTimeWithNext = 0;
    return notes;
}

int OwnSong::CountNotes(const NoteList& notes) {
    const auto counted = std::count_if(notes.begin(), notes.end(),
                                       [](const NoteDataPtr& note) { return note && note->index >= 1; });
    return static_cast<int>(counted);
}

void OwnSong::FillImported(StageData& stage, const std::string& address, const std::string& location,
                           const std::string& id) {
    FileUtils::UpdateInfo(stage, address, location);
    stage.midiType = MidiType::Local;
    // Replaces the 1 that NewEntry set.
    stage.count = 0;
    stage.id = id;
    stage.isSelected = true;
    stage.unlockType = UnlockType::Local;
    stage.SetLevelMode(LevelMode::Easy);
}
