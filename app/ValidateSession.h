#pragma once
#include "platform/engine/Component.h"

#include <string>

// Checks the content of every track of the stage list once the menu is up,
// then quits: the program's --validate run.
class ValidateSession : public engine::Component {
public:
    bool finished() const { return done; }
    // 0 every track passed; 1 a track failed.
    int exitCode() const { return exit; }
    // "validated N tracks", or "validation failed: WHERE: WHY".
    const std::string& ResultLine() const { return line; }

protected:
    void OnFrame() override;

private:
    bool started = false;
    bool done = false;
    int exit = 0;
    std::string line;
};
