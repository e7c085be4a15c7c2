// Composes the built-in songs and writes, for each, the note file of every
// mode into <resources>/tracks/, the full arrangement for the synthesiser
// into <render dir>/<id>.mid with its mixing gain in <id>.gain, and the
// stage catalogue and stage list. A chart's modes also get a MIDI twin of their road
// notes in <render dir>/level_notes/, for the level tool, which reads MIDI
// only. Deterministic: the same sources give the same bytes.
#include "tools/content/Composer.h"
#include "tools/content/RenderMidi.h"
#include "tools/content/RoadNotes.h"
#include "tools/content/SongBook.h"
#include "tools/content/StageCatalogue.h"
#include "tools/content/StageListCsv.h"
#include "tools/content/StagePlan.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double TailSeconds = 2.5;

bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteText(const fs::path& path, const std::string& text) {
    return WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool HasLevelFile(const fs::path& resources, const std::string& fileId) {
    return fs::exists(resources / "Tracks" / (fileId + ".csv"));
}

bool WriteStage(const content::Song& song, const content::StagePlan& plan, const fs::path& tracks,
                const fs::path& render) {
    bool ok = WriteFile(render / (song.id + ".mid"), content::RenderMidi::Build(song, TailSeconds));
    ok = WriteText(render / (song.id + ".gain"), std::to_string(song.mixGain) + "\n") && ok;
    for (const std::string& mode : plan.Modes()) {
        const int density = content::DensityOfMode(mode);
        const std::string fileId = song.id + "_" + mode;
        if (plan.chart) {
            ok = WriteFile(tracks / (fileId + ".bin"), content::RoadChart(song, density, content::ChartTab)) && ok;
            // The chart's read tab holds the same cues at the same density.
            ok = WriteFile(render / "level_notes" / (fileId + ".mid"), content::RoadMidi(song, density)) && ok;
        } else {
            ok = WriteFile(tracks / (fileId + ".mid"), content::RoadMidi(song, density)) && ok;
        }
        std::cout << fileId << ": " << content::RoadCuesAt(song, density).size() << " road notes, "
                  << song.StepSeconds(song.steps) << " s at " << song.bpm << " bpm\n";
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: compose_songs <resources dir> <render dir>\n";
        return 2;
    }
    const fs::path resources = argv[1];
    const fs::path render = argv[2];
    const fs::path tracks = resources / "tracks";
    fs::create_directories(tracks);
    fs::create_directories(render / "level_notes");

    const std::vector<content::SongStyle> book = content::SongBook();
    const std::vector<content::StagePlan> plans = content::StagePlans();
    const auto levelFileExists = [&resources](const std::string& fileId) { return HasLevelFile(resources, fileId); };
    std::string list = content::StageListHeader() + "\n";
    std::vector<content::Song> songs;
    bool ok = true;
    for (std::size_t i = 0; i < book.size() && i < plans.size(); ++i) {
        const content::Song& song = songs.emplace_back(content::Composer::Compose(book[i]));
        ok = WriteStage(song, plans[i], tracks, render) && ok;
        list += content::StageListLine(static_cast<int>(i), song, plans[i], levelFileExists(song.id + "_Hard")) + "\n";
    }
    ok = WriteText(resources / "stage_list.csv", list) && ok;
    fs::create_directories((resources / content::StageCatalogueFile).parent_path());
    ok = WriteText(resources / content::StageCatalogueFile, content::StageCatalogueText(songs, plans, levelFileExists)) && ok;
    if (!ok) std::cerr << "compose_songs: a file could not be written\n";
    return ok ? 0 : 1;
}
