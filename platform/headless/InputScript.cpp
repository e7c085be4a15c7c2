/*
 * Turns script text into an InputScript of checked steps, and keeps a separate table of events by
 * frame that code fills directly. Parse walks the text line by line: ParseLine settles when a line
 * runs through ParseWhen, then hands its words to the reader for its event, which returns an
 * action or fills in an error. Once the lines are read, SortNumberedRuns puts them in running
 * order, and only then can CheckFingers follow each finger from step to step, as it relies on that
 * order. Refusals end in Fail, which logs them, and no partly read script is returned.
 */
#include "platform/headless/InputScript.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace engine {
namespace {

// Keys are lowercase because ParseTouch lowers the word before it looks here; an entry with a
// capital would never match.
constexpr std::array<std::pair<std::string_view, TouchPhase>, 4> phaseNames{{
    {"began", TouchPhase::Began},
    {"moved", TouchPhase::Moved},
    {"stationary", TouchPhase::Stationary},
    {"ended", TouchPhase::Ended},
}};

std::string Lower(std::string_view word) {
    std::string out(word);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The words are views into `line`, so they hold only as long as its text does. A blank line gives
// an empty vector.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Succeeds only when the whole word is one number in range, so "12px" and an overflowing value
// both fail. `out` may have been written even then: "12px" leaves 12 in it. Use it only after
// true.
template <class T>
bool ParseNumber(std::string_view word, T& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::optional<ScriptAction> ParseTouch(const std::vector<std::string_view>& words, std::string& error) {
    if (words.size() != 6) {
        error = "expected '<frame> touch <phase> <finger> <x> <y>'";
        return std::nullopt;
    }
    const std::string phase = Lower(words[2]);
    const auto found = std::find_if(phaseNames.begin(), phaseNames.end(),
                                    [&](const auto& entry) { return entry.first == phase; });
    if (found == phaseNames.end()) {
        error = fmt::format("unknown touch phase '{}' (Began, Moved, Stationary or Ended)", words[2]);
        return std::nullopt;
    }
    ScriptTouch touch;
    touch.phase = found->second;
    // Checked in this order so that the range tests see a parsed number. With maxFingers at 16,
    // fingers 0 to 15 pass.
    if (!ParseNumber(words[3], touch.fingerId) || touch.fingerId < 0 ||
        touch.fingerId >= InputScript::maxFingers) {
        error = fmt::format("finger '{}' is not a number from 0 to {}", words[3], InputScript::maxFingers - 1);
        return std::nullopt;
    }
    // from_chars accepts "inf" and "nan" as floats, hence the finite test on top of the parse.
    if (!ParseNumber(words[4], touch.position.x) || !ParseNumber(words[5], touch.position.y) ||
        !std::isfinite(touch.position.x) || !std::isfinite(touch.position.y)) {
        error = fmt::format("position '{} {}' is not two numbers", words[4], words[5]);
        return std::nullopt;
    }
    return touch;
}

std::optional<ScriptAction> ParseKey(const std::vector<std::string_view>& words, std::string& error) {
    if (words.size() != 4) {
        error = "expected '<frame> key <down|up> <name>'";
        return std::nullopt;
    }
    const std::string direction = Lower(words[2]);
    if (direction != "down" && direction != "up") {
        error = fmt::format("key direction '{}' is neither down nor up", words[2]);
        return std::nullopt;
    }
    const std::optional<Key> key = Input::ParseKey(words[3]);
    if (!key) {
        error = fmt::format("unknown key '{}'", words[3]);
        return std::nullopt;
    }
    return ScriptKey{*key, direction == "down"};
}

constexpr std::array<std::pair<std::string_view, ScriptApp::Command>, 3> appCommands{{
    {"background", ScriptApp::Command::Background},
    {"return", ScriptApp::Command::Return},
    {"quit", ScriptApp::Command::Quit},
}};

std::optional<ScriptAction> ParseApp(const std::vector<std::string_view>& words, std::string& error) {
    // A wrong word count leaves the command empty, which matches no entry, so one error covers
    // both cases.
    const std::string command = words.size() == 3 ? Lower(words[2]) : std::string();
    const auto found = std::find_if(appCommands.begin(), appCommands.end(),
                                    [&](const auto& entry) { return entry.first == command; });
    if (found == appCommands.end()) {
        error = "expected 'app <background|return|quit>'";
        return std::nullopt;
    }
    return ScriptApp{found->second};
}

// The rest of the line after its first `skip` words, trimmed.
std::string_view Rest(std::string_view line, std::size_t skip) {
    std::size_t i = 0;
    for (std::size_t word = 0; word < skip; ++word) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
    std::string_view rest = line.substr(i);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    return rest;
}

// `kind` must already be lowercase and be wait, tap or swipe: what is neither of the first two is
// read as a swipe. `name` is the trimmed rest of the line, so object names may hold spaces.
std::optional<ScriptAction> ParseNamed(std::string_view kind, std::string_view name, std::string& error) {
    if (name.empty()) {
        error = fmt::format("expected '{} <Name>'", kind);
        return std::nullopt;
    }
    if (kind == "wait") return ScriptWait{std::string(name)};
    if (kind == "tap") return ScriptTap{std::string(name)};
    // The direction is the last word and all before it is the name: "Main Panel left" gives the
    // element "Main Panel" and a swipe to the left. A lone word has no direction and is refused.
    const std::size_t space = name.find_last_of(" \t");
    const std::string direction = space == std::string_view::npos ? std::string() : Lower(name.substr(space + 1));
    // A share of the element's size, which the player multiplies by its width and height: on an
    // element 500 wide, a swipe to the right ends 400 from the centre. Up is positive, as the
    // origin is at the bottom.
    constexpr float reach = 0.8f;
    glm::vec2 swipe{0.0f};
    if (direction == "left") swipe = {-reach, 0.0f};
    else if (direction == "right") swipe = {reach, 0.0f};
    else if (direction == "up") swipe = {0.0f, reach};
    else if (direction == "down") swipe = {0.0f, -reach};
    else {
        error = "expected 'swipe <Name> <left|right|up|down>'";
        return std::nullopt;
    }
    std::string_view element = name.substr(0, space);
    while (!element.empty() && std::isspace(static_cast<unsigned char>(element.back()))) element.remove_suffix(1);
    return ScriptTap{std::string(element), swipe};
}

bool IsEventWord(std::string_view word) {
    const std::string kind = Lower(word);
    return kind == "touch" || kind == "key" || kind == "wait" || kind == "tap" || kind == "swipe" || kind == "app";
}

bool ParseSeconds(std::string_view word, double& out) {
    return ParseNumber(word, out) && std::isfinite(out) && out >= 0.0 && out <= InputScript::maxSeconds;
}

// "<frame>", "+<frames>", "<seconds>s", "+<seconds>s" or nothing (+0);
// false with the error when the first word is neither a time nor an event.
bool ParseWhen(std::string_view word, ScriptStep& step, bool& given, std::string& error) {
    // An event word in first place means that no time was given, and the line counts as +0 frames.
    given = !IsEventWord(word);
    if (!given) {
        step.relative = true;
        step.frame = 0;
        return true;
    }
    // The marks are peeled off from both ends: "+0.25S" is relative, then timed, and leaves "0.25"
    // to parse as seconds.
    step.relative = !word.empty() && word.front() == '+';
    std::string_view number = step.relative ? word.substr(1) : word;
    step.timed = !number.empty() && (number.back() == 's' || number.back() == 'S');
    if (step.timed) number.remove_suffix(1);
    // Requiring a digit first keeps out a second sign, as in "+-5", which the number parser would
    // take as negative. The frame test below checks only the upper limit and counts on this.
    const bool digits = !number.empty() && std::isdigit(static_cast<unsigned char>(number.front()));
    if (digits && step.timed && ParseSeconds(number, step.seconds)) return true;
    if (digits && !step.timed && ParseNumber(number, step.frame) && step.frame <= InputScript::maxFrame) return true;
    // Picks the more useful message: "-3" or "12abc" was meant as a time, while "jump" was meant
    // as an event.
    const bool numberLike = !word.empty() && (std::isdigit(static_cast<unsigned char>(word.front())) ||
                                              word.front() == '-' || word.front() == '+');
    error = numberLike ? fmt::format("a line starts with a frame number from 0 to {} or a time in seconds up to {} "
                                     "(such as 1.5s), either after a '+' to count from the line before",
                                     InputScript::maxFrame, static_cast<long>(InputScript::maxSeconds))
                       : fmt::format("unknown event '{}' (touch, key, wait, tap, swipe or app)", word);
    return false;
}

// The text must hold at least one word, since the first is read unchecked; Parse skips blank lines
// before it calls this.
std::optional<ScriptStep> ParseLine(std::string_view text, int lineNumber, std::string& error) {
    std::vector<std::string_view> words = SplitWords(text);
    ScriptStep step;
    step.line = lineNumber;
    bool given = false;
    if (!ParseWhen(words[0], step, given, error)) return std::nullopt;
    // The touch and key readers expect the frame in front.
    if (!given) words.insert(words.begin(), std::string_view("+0"));
    if (words.size() < 2) {
        error = "missing the event (touch, key, wait, tap, swipe or app) after the frame number";
        return std::nullopt;
    }
    const std::string kind = Lower(words[1]);
    std::optional<ScriptAction> action;
    // The word counts these readers check include the time, given or put in front above.
    // ParseNamed works on the original text instead, where an omitted time was never inserted, so
    // it skips one word rather than two.
    if (kind == "touch") action = ParseTouch(words, error);
    else if (kind == "key") action = ParseKey(words, error);
    else if (kind == "wait" || kind == "tap" || kind == "swipe") action = ParseNamed(kind, Rest(text, given ? 2 : 1), error);
    else if (kind == "app") action = ParseApp(words, error);
    else error = fmt::format("unknown event '{}' (touch, key, wait, tap, swipe or app)", words[1]);
    if (!action) return std::nullopt;
    step.action = std::move(*action);
    return step;
}

// Lines with frame numbers (or times) that follow one another run by frame
// (or time), as they always have; a relative line, a wait or a tap keeps its
// place, and a frame number next to a time keeps its place beside it.
void SortNumberedRuns(std::vector<ScriptStep>& steps) {
    // Each pass takes one run of absolute steps on the same clock and sorts it alone. Steps at 10,
    // 5, +2 and 3 become 5, 10, +2, 3: the relative step ends the first run, so 3 stays behind it.
    // The run holds at least its first step, so the loop moves on.
    for (auto first = steps.begin(); first != steps.end();) {
        first = std::find_if(first, steps.end(), [](const ScriptStep& s) { return !s.relative; });
        if (first == steps.end()) break;
        const bool timed = first->timed;
        const auto last =
            std::find_if(first, steps.end(), [timed](const ScriptStep& s) { return s.relative || s.timed != timed; });
        // Stable, so lines with the same frame or time run in the order they were written.
        std::stable_sort(first, last, [](const ScriptStep& a, const ScriptStep& b) {
            return a.timed ? a.seconds < b.seconds : a.frame < b.frame;
        });
        first = last;
    }
}

// Where a step runs, as far as the text tells: a wait ends at a frame only
// the run knows, and so does a numbered frame after one. Frames and seconds
// share only their start: which frame a time falls in is the run's to know.
struct KnownTime {
    long epoch = 0;
    bool timed = false;
    double at = 0.0;
    bool known = true;
    bool started = false;
};

KnownTime Advance(KnownTime time, const ScriptStep& step) {
    if (!time.started) time.timed = step.timed;
    time.started = true;
    // A change between frames and seconds loses the position, except on the first step, which just
    // sets the clock. The step's own value is still applied below.
    if (step.timed != time.timed) time = {time.epoch + 1, step.timed, 0.0, false, true};
    const double value = step.timed ? step.seconds : static_cast<double>(step.frame);
    // For steps at 10, +5 and 12, `at` goes 10, 15, 15, as an absolute step never runs before the
    // one above it. After a wait, +2 gives 2 in the new epoch, while an absolute 20 opens another
    // one.
    if (step.relative) time.at += value;
    else if (time.known) time.at = std::max(time.at, value);
    else time = {time.epoch + 1, time.timed, 0.0, false, true};
    if (std::holds_alternative<ScriptWait>(step.action)) time = {time.epoch + 1, time.timed, 0.0, false, true};
    return time;
}

// A finger must be down before it moves or lifts, and up before it goes down
// again; otherwise the touches the game sees would not follow the script.
std::string CheckFingers(const std::vector<ScriptStep>& steps) {
    std::set<int> held;
    std::map<int, std::pair<long, double>> endedAt;
    KnownTime time;
    for (const ScriptStep& step : steps) {
        time = Advance(time, step);
        const auto* touch = std::get_if<ScriptTouch>(&step.action);
        if (!touch) continue;
        const int id = touch->fingerId;
        if (touch->phase == TouchPhase::Began) {
            const auto ended = endedAt.find(id);
            if (held.contains(id)) return fmt::format("line {}: finger {} began while already down", step.line, id);
            // Down again in the frame of the lift would hide the lift from the game. An end at 5
            // followed by a begin at +0 is refused, at +1 it passes. Across epochs the text cannot
            // tell, and the player holds the touch back a frame if need be.
            if (ended != endedAt.end() && ended->second == std::pair(time.epoch, time.at))
                return fmt::format("line {}: finger {} began again {} it ended", step.line, id,
                                   time.timed ? "at the time" : "in the frame");
            held.insert(id);
            continue;
        }
        if (!held.contains(id)) return fmt::format("line {}: finger {} is not down", step.line, id);
        if (touch->phase == TouchPhase::Ended) {
            held.erase(id);
            endedAt[id] = {time.epoch, time.at};
        }
    }
    return {};
}

std::optional<InputScript> Fail(std::string message, std::string* error) {
    // Logged first, because the message is moved out on the next line.
    Log::Error("InputScript", message);
    if (error) *error = std::move(message);
    return std::nullopt;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string* error) {
    if (text.size() > maxTextBytes)
        return Fail(fmt::format("script is {} bytes, more than {}", text.size(), maxTextBytes), error);
    std::vector<ScriptStep> steps;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Steps over the newline; for a last line without one it lands past the end and stops the
        // loop.
        start = end + 1;
        ++lineNumber;
        // Measured before the comment is cut off, so a long comment counts too.
        if (line.size() > maxLineBytes)
            return Fail(fmt::format("line {}: longer than {} bytes", lineNumber, maxLineBytes), error);
        line = line.substr(0, line.find('#'));
        // Blank and comment-only lines were already counted, so errors name the line as an editor
        // shows it. A carriage return counts as space.
        if (SplitWords(line).empty()) continue;
        std::string problem;
        std::optional<ScriptStep> step = ParseLine(line, lineNumber, problem);
        if (!step) return Fail(fmt::format("line {}: {}", lineNumber, problem), error);
        steps.push_back(std::move(*step));
    }
    SortNumberedRuns(steps);
    if (std::string problem = CheckFingers(steps); !problem.empty()) return Fail(problem, error);
    InputScript script;
    script.sequence = std::move(steps);
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    // Must come before the size is used, which means nothing after an error.
    if (ec) return Fail(fmt::format("cannot read '{}': {}", path, ec.message()), error);
    if (bytes > maxTextBytes)
        return Fail(fmt::format("'{}' is {} bytes, more than {}", path, bytes, maxTextBytes), error);
    // The size check above spares reading a huge file; Parse checks again what was really read.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) return Fail(fmt::format("cannot read '{}'", path), error);
    return Parse(text.str(), error);
}

InputScript& InputScript::AddTouch(long frame, TouchPhase phase, int fingerId, glm::vec2 position) {
    // A multimap puts equal keys in after those already there, which keeps the order EventsAt
    // promises. Nothing is checked here: the finger rules of Parse cover only the sequence.
    events.emplace(frame, ScriptTouch{fingerId, phase, position});
    latest = std::max(latest, frame);
    return *this;
}

InputScript& InputScript::AddKey(long frame, Key key, bool down) {
    events.emplace(frame, ScriptKey{key, down});
    latest = std::max(latest, frame);
    return *this;
}

InputScript& InputScript::Drag(long frame, int fingerId, glm::vec2 from, glm::vec2 to, long frames) {
    // At least one step, so the lift falls on a later frame than the touch down. Over 4 frames
    // from x 0 to 100, the finger goes down at 0, moves to 25, 50 and 75, and lifts at 100 on the
    // fourth frame after.
    const long steps = std::max(1L, frames);
    AddTouch(frame, TouchPhase::Began, fingerId, from);
    for (long i = 1; i < steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        AddTouch(frame + i, TouchPhase::Moved, fingerId, from + (to - from) * t);
    }
    return AddTouch(frame + steps, TouchPhase::Ended, fingerId, to);
}

// Returns copies, so the caller may add events while going through them. A frame without events
// gives an empty vector.
std::vector<ScriptAction> InputScript::EventsAt(long frame) const {
    std::vector<ScriptAction> out;
    const auto [first, last] = events.equal_range(frame);
    for (auto it = first; it != last; ++it) out.push_back(it->second);
    return out;
}


}  // namespace engine
