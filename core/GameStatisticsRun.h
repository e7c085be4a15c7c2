#pragma once
#include "core/GameState.h"
#include "level/TileData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/WallClock.h"

#include <optional>
#include <span>
#include <string>
#include <variant>

// The play statistics' run booking: on every announced state it books a
// finished run into the stage, track and profile of the save, counts plays,
// continues, failures, completions and restarts, and sends the run's
// analytics; on every hit it remembers the note hit.
class GameStatisticsRun {
public:
    // The fields of a loaded note that the booking reads.
    struct Note {
        int index = 0;
        float atTime = 0.0f;
    };
    // The tile under the last hit note: its export code and segment position.
    // The code may be kept as a copy of the tile instead, written out only
    // when read: most hits are never asked for it.
    struct Tile {
        std::variant<std::string, TileData> code;
        int x = 0;
        int y = 0;
        std::string ExportCode() const {
            const TileData* of = std::get_if<TileData>(&code);
            return of ? of->ToExportString() : std::get<std::string>(code);
        }
    };

    // RebornContinue or RebornCheckPoint while a continued run goes on, else None.
    static inline GameState PlayStage = GameState::None;
    // Segment index of the last hit note.
    static inline int CurrentIndex = -1;
    static Note CurrentNote;
    static Note LastNote;
    static inline engine::Handle<engine::Component> CurrentNoteComponent;
    static std::optional<Tile> CurrentTile;
    static inline std::optional<engine::WallClock::TimePoint> TimePlayInGameStart;

    // Whole seconds since TimePlayInGameStart (0 before it is set).
    static long long TimePlayInGameEnd();
    // "<tile code>_lane_(x, y)", each half "Unknown" without a hit tile.
    static std::string Obstacle();

    // Subscribes the booking to the state changes for as long as owner
    // lives; the statistics component calls it when it is created.
    static void Attach(engine::Component& owner);
    static void OnStateChanged(GameState current, GameState last);
    // One note contact: segmentIndex into the loaded notes, the road object
    // hit and its tile. Errors are logged and the hit ignored.
    static void OnPlayerHitSuccess(int segmentIndex, std::span<const Note> loadedNotes, engine::Component* noteComponent,
                                   std::optional<Tile> tile = std::nullopt);
    // The same with the one loaded note the contact reads, looked up by the
    // caller: none when segmentIndex is 0 or past the loaded notes.
    static void OnPlayerHitSuccess(int segmentIndex, std::optional<Note> hitNote, engine::Component* noteComponent,
                                   std::optional<Tile> tile = std::nullopt);

    static void ResetStatics();
};
