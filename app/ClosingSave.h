#pragma once
#include <string>

// Closing the game window saves first. When that save fails, the window
// stays open and the message box tells the player, who can try again or
// close without saving; a second close request while it is up closes at
// once. Without a message box the game closes as it would have.
class ClosingSave {
public:
    // The folder named in the message.
    explicit ClosingSave(std::string folder) : folder(std::move(folder)) {}

    // A close request from the window or a quit signal.
    void Ask();

private:
    void Close();

    std::string folder;
    bool holding = false;
};
