/*
 * Stateless text helpers for event names, each returning a new string.
 */
#include "services/EventNaming.h"

#include <cctype>

// Capitals are judged one by one, so a run of them is split letter by letter: HTTPServer becomes
// h_t_t_p_server. The first character never gets an underscore; lowering comes last because the
// split needs the capitals.
std::string EventNaming::SnakeCase(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto before = i > 0 ? static_cast<unsigned char>(text[i - 1]) : '\0';
        // A capital inside a word (not at a word boundary) starts a new part.
        const bool insideWord = i > 0 && (std::isalnum(before) || before == '_');
        if (std::isupper(c) && insideWord) out += '_';
        out += static_cast<char>(c);
    }
    return Lower(out);
}

std::string EventNaming::Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string EventNaming::Cut(std::string_view text, std::size_t maxLength) {
    return std::string(text.substr(0, maxLength));
}
