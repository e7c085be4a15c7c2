#pragma once
// Addresses in the stage list come from outside: a song's audio, notes or
// level may only be an https address (plain http only to
// loopback in a developer build), a packaged resource name or a file
// inside the game's own folders (its data folder or its resources).
#include <string>
#include <string_view>

class StageAddress {
public:
    // True for an empty address (the packaged file) and the kinds above;
    // otherwise false with the reason in why.
    static bool IsAllowed(std::string_view url, std::string& why);
    // An own song's files are the copies its import made: a file inside the
    // data folder (or no address at all). Anything else, a web address
    // included, is refused with the reason in why.
    static bool IsOwnSongFile(std::string_view url, std::string& why);
};
