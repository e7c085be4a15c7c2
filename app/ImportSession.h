#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <string>

// Imports one audio file as an own song, then quits: the program's --import
// run. It runs the import the song list runs on a picked file, without the
// list, then adds the Local stage to the catalogue and saves.
class ImportSession : public engine::Component {
public:
    // The file to import, as given.
    std::string picked;

    bool finished() const { return done; }
    // 0 imported; 2 the file cannot be imported; 4 the save was not written.
    int exitCode() const { return exit; }
    // The new stage's id, or "import failed: WHAT WENT WRONG (WHY)".
    const std::string& ResultLine() const { return line; }

protected:
    void OnFrame() override;

private:
    engine::Routine Import();
    void Finish(int code, std::string text);

    bool started = false;
    bool done = false;
    int exit = 0;
    std::string line;
};
