#pragma once
#include <string>
#include <string_view>

// Name rules shared by the analytics senders.
class EventNaming {
public:
    // "_" before every capital letter that follows a letter or digit, then
    // lower case: LevelStart -> level_start, loadInToGame -> load_in_to_game.
    static std::string SnakeCase(std::string_view text);
    static std::string Lower(std::string_view text);
    // The first maxLength characters.
    static std::string Cut(std::string_view text, std::size_t maxLength);

    static constexpr std::size_t MaxNameLength = 32;
};
