// Every component class of the game is placed by the game's own code: a
// component that only tests create is never reached by anything a player
// does. Read from the sources, so that a new class is checked the day it is
// written. A class other components derive from is a base, and its
// subclasses answer for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The few the game leaves out on purpose, each with its reason.
const std::set<std::string> LeftUnplaced = {
    // Missions are not offered in any flow: their rows and manager wait for them.
    "MissionUI",
    "UIMissionManager",
    // Ad adapters for a build no flow makes: the legacy network and the editor's.
    "LegacyAdsHelper",
    "EditorAdsHelper",
    // A group of notes no level of the game writes.
    "NoteGroupComponent",
    // The plain cell of the generic list base: each list of the game has a
    // cell of its own (the song row, the ball cell).
    "ItemUI",
};

// The folders of the game's code; the engine layer's parts are placed by
// the code that uses them and have tests of their own.
constexpr std::string_view GameFolders[] = {"app", "content", "core", "devtools", "gameplay",
                                            "level", "menus", "services", "ui"};

fs::path SourceRoot() { return fs::path(GAME_FIXTURES_DIR).parent_path().parent_path(); }

std::string WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\n") - first + 1));
}

// Splits at the commas outside angle brackets.
std::vector<std::string> TopLevel(std::string_view list) {
    std::vector<std::string> parts(1);
    int depth = 0;
    for (const char c : list) {
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == ',' && depth == 0) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The unqualified name of a base as written: `engine::Cloneable<X, B>` is
// its second argument (B) or Component, every other template its own name.
std::string BaseName(std::string base) {
    for (const char* word : {"public", "protected", "private", "virtual"}) {
        for (auto at = base.find(word); at != std::string::npos; at = base.find(word, at + 1)) {
            const bool alone = (at == 0 || !IsNameChar(base[at - 1])) &&
                               (at + std::strlen(word) >= base.size() || !IsNameChar(base[at + std::strlen(word)]));
            if (alone) base.replace(at, std::strlen(word), std::string(std::strlen(word), ' '));
        }
    }
    base = Trim(base);
    const auto open = base.find('<');
    std::string outer = Trim(base.substr(0, open));
    if (const auto colon = outer.rfind("::"); colon != std::string::npos) outer = outer.substr(colon + 2);
    if (outer == "Cloneable" && open != std::string::npos) {
        const std::vector<std::string> args = TopLevel(base.substr(open + 1, base.rfind('>') - open - 1));
        if (args.size() < 2) return "Component";
        return BaseName(args[1]);
    }
    return outer;
}

struct Sources {
    std::map<std::string, std::set<std::string>> bases;
    // Classes of the game's own folders, not the engine layer's.
    std::set<std::string> game;
    std::set<std::string> added;
    // Function templates that add their argument (`Get<T>` of a get-or-add),
    // and what they are called with.
    std::set<std::string> adders;
    std::set<std::string> calledWith;
    std::set<std::string> templateOnly;
};

// Every `class X : bases {` and `struct X : bases {`, and every
// `AddComponent<X>` of the game's code.
void Read(const std::string& text, Sources& into, bool game = true) {
    std::string parameter;
    std::size_t parameterAt = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!IsNameChar(text[at]) || (at > 0 && IsNameChar(text[at - 1]))) continue;
        std::size_t end = at;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        const std::string_view word(text.data() + at, end - at);
        if (word == "template") {
            // `template <class P>`: a later AddComponent<P> makes the next
            // function declared after it an adder.
            const std::size_t open = text.find('<', end);
            const std::size_t close = open == std::string::npos ? open : text.find('>', open);
            if (close != std::string::npos) {
                std::string inside = Trim(std::string_view(text).substr(open + 1, close - open - 1));
                const auto space = inside.rfind(' ');
                parameter = space == std::string::npos ? std::string() : inside.substr(space + 1);
                parameterAt = close;
            }
        } else if (word == "AddComponent" || (end < text.size() && text[end] == '<')) {
            const std::size_t open = end;
            if (open >= text.size() || text[open] != '<') {
                at = end;
                continue;
            }
            const std::size_t close = text.find_first_of(">(;{", open);
            std::string name = Trim(std::string_view(text).substr(open + 1, close - open - 1));
            if (const auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
            const bool called = close != std::string::npos && text[close] == '>' && close + 1 < text.size() &&
                                text[close + 1] == '(';
            if (word == "AddComponent" && game) {
                if (!parameter.empty() && name == parameter) {
                    // The adder is the first function named after the template line.
                    const std::size_t paren = text.find('(', parameterAt);
                    std::size_t nameEnd = paren;
                    while (nameEnd > parameterAt && !IsNameChar(text[nameEnd - 1])) --nameEnd;
                    std::size_t nameStart = nameEnd;
                    while (nameStart > parameterAt && IsNameChar(text[nameStart - 1])) --nameStart;
                    into.adders.insert(text.substr(nameStart, nameEnd - nameStart));
                } else {
                    into.added.insert(name);
                }
            } else if (called && game) {
                into.calledWith.insert(std::string(word) + "<" + name);
            }
        } else if (word == "class" || word == "struct") {
            std::size_t name = text.find_first_not_of(" \t\n", end);
            if (name == std::string::npos || !IsNameChar(text[name])) continue;
            std::size_t nameEnd = name;
            while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
            std::size_t after = text.find_first_not_of(" \t\n", nameEnd);
            if (after != std::string::npos && text.compare(after, 5, "final") == 0)
                after = text.find_first_not_of(" \t\n", after + 5);
            if (after == std::string::npos || text[after] != ':' || text.compare(after, 2, "::") == 0) continue;
            const std::size_t body = text.find_first_of("{;", after);
            if (body == std::string::npos || text[body] != '{') continue;
            const std::string className = text.substr(name, nameEnd - name);
            if (game) into.game.insert(className);
            // A class template is placed through the classes made of it.
            if (!parameter.empty() && text.find_first_not_of(" \t\n", parameterAt + 1) == at)
                into.templateOnly.insert(className);
            auto& bases = into.bases[className];
            for (const std::string& base : TopLevel(std::string_view(text).substr(after + 1, body - after - 1)))
                bases.insert(BaseName(base));
        }
        at = end;
    }
}

Sources ReadGame() {
    Sources sources;
    // The engine layer's classes only as bases of the game's.
    for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / "platform")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        Read(WithoutComments(text.str()), sources, false);
    }
    for (const std::string_view folder : GameFolders) {
        for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            Read(WithoutComments(text.str()), sources);
        }
    }
    return sources;
}

// The classes whose bases lead to the engine's Component, by any path.
std::set<std::string> Components(const Sources& sources) {
    std::set<std::string> found = {"Component"};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, bases] : sources.bases) {
            if (found.contains(name)) continue;
            if (std::any_of(bases.begin(), bases.end(), [&](const std::string& b) { return found.contains(b); })) {
                found.insert(name);
                grew = true;
            }
        }
    }
    found.erase("Component");
    std::erase_if(found, [&](const std::string& name) { return !sources.game.contains(name); });
    return found;
}

TEST(ComponentPlacementTest, TheReaderFindsClassesThroughEveryKindOfBase) {
    Sources sources;
    Read(WithoutComments(R"(
        class A : public engine::Component {};
        class B final : public engine::Cloneable<B, A> { void F() { x.AddComponent<C>(); } };
        struct C : engine::Cloneable<C> {};
        template <class T> class D : public Base<T>, public engine::StaticInstance<T> {};
        // class E : public engine::Component {};
        class F;
        class G : public std::vector<int> {};
    )"),
         sources);
    EXPECT_EQ(Components(sources), (std::set<std::string>{"A", "B", "C"}));
    EXPECT_EQ(sources.added, std::set<std::string>{"C"});
}

TEST(ComponentPlacementTest, EveryComponentOfTheGameIsAddedByTheGamesOwnCode) {
    const Sources sources = ReadGame();
    const std::set<std::string> components = Components(sources);
    ASSERT_GT(components.size(), 100u) << "the reader found the game's components";
    std::set<std::string> bases;
    for (const auto& [name, its] : sources.bases)
        if (components.contains(name)) bases.insert(its.begin(), its.end());
    std::set<std::string> added = sources.added;
    for (const std::string& call : sources.calledWith) {
        const auto open = call.find('<');
        if (sources.adders.contains(call.substr(0, open))) added.insert(call.substr(open + 1));
    }
    std::vector<std::string> unplaced;
    for (const std::string& name : components)
        if (!added.contains(name) && !bases.contains(name) && !sources.templateOnly.contains(name) &&
            !LeftUnplaced.contains(name))
            unplaced.push_back(name);
    std::string named;
    for (const std::string& name : unplaced) named += "\n  " + name;
    EXPECT_TRUE(unplaced.empty()) << "components only tests create:" << named;
    for (const std::string& name : LeftUnplaced) {
        EXPECT_TRUE(components.contains(name)) << name << " is no longer a component of the game";
        EXPECT_FALSE(added.contains(name)) << name << " is placed now: take it off the list";
    }
}

}  // namespace
