/*
 * Answers a pick request from a queue of prepared answers or, when that is empty, by running a
 * chooser program on a detached thread. Both ways go through Finish, which copies the file if
 * asked, and Deliver, which posts the callback to the main thread. A generation number taken at
 * the start of Show travels with the answer; Reset raises it, so answers from before a reset never
 * reach their callback.
 */
#include "platform/sdk/FilePicker.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/SpawnProgram.h"
#include "platform/store/FileSystem.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace sdk {
namespace {

constexpr std::string_view tag = "FilePicker";
// A path longer than this is not a path the chooser meant.
constexpr std::size_t MaxPathBytes = 4096;
// The chooser's exit status when the player closed it without a pick.
constexpr int CancelledStatus = 1;

// lock guards queued and chooser. generation is atomic because it is read without the lock, in
// Show and when an answer is delivered.
struct State {
    std::mutex lock;
    std::deque<PickAnswer> queued;
    std::string chooser;
    // Answers of a chooser started before a reset are dropped.
    std::atomic<unsigned> generation{0};
};

State& Current() {
    static State state;
    return state;
}

const engine::StaticReset::Entry resetPicker{&FilePicker::Reset};

// The pattern must equal the request's fileType exactly: "audio/mpeg" finds no entry and the
// chooser opens unfiltered.
struct Filter {
    std::string_view mime;
    std::string_view globs;
};
constexpr Filter filters[] = {
    {"audio/*", "*.mp3 *.wav *.ogg *.flac *.MP3 *.WAV *.OGG *.FLAC"},
    {"text/*", "*.csv *.txt *.CSV *.TXT"},
};

// Any picked name made a plain file name of the data folder.
std::string CopyName(std::string_view wanted) {
    // Works byte by byte on at most 200 bytes, so a two-byte letter becomes two underscores.
    // "../my song.mp3" turns into ".._my_song.mp3" and, with its leading dots gone,
    // "_my_song.mp3": no separator survives, and the name is neither hidden nor "..".
    std::string name;
    for (const char c : wanted.substr(0, 200)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        name += plain ? c : '_';
    }
    while (!name.empty() && name.front() == '.') name.erase(name.begin());
    return engine::FileSystem::SanitizeFileName(name).empty() ? std::string("picked") : name;
}

// The picked file, copied into the data folder when asked.
PickAnswer Finish(const PickRequest& request, const std::string& dataFolder, PickAnswer answer) {
    if (!answer.picked || !request.copyToLocal) return answer;
    std::error_code ec;
    const std::filesystem::path source(answer.text);
    // file_size reports an error for a missing path, which ends the pick before the second check
    // reuses ec. That check turns away whatever is not a regular file.
    const std::uintmax_t size = std::filesystem::file_size(source, ec);
    if (ec || !std::filesystem::is_regular_file(source, ec)) return {false, "The picked file cannot be read: " + answer.text};
    // A file of exactly 512 MiB is still copied.
    if (size > FilePicker::MaxCopyBytes) return {false, "The picked file is too large to copy: " + answer.text};
    const std::string name = CopyName(request.localName.empty() ? source.filename().string() : request.localName);
    const std::filesystem::path folder = std::filesystem::path(dataFolder) / FilePicker::CopyFolder;
    std::string problem;
    if (!engine::FileSystem::CreateDirectories(folder.string(), &problem))
        return {false, "The picked file cannot be copied: " + problem};
    const std::filesystem::path target = folder / name;
    // An earlier copy of the same name is replaced. From here on each step runs only while ec is
    // clear, so the check below reports the first failure.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
    // The copy takes the picked file's mode; in the data folder it is the player's alone.
    constexpr auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    if (!ec) std::filesystem::permissions(target, ownerOnly, ec);
    if (ec) return {false, "The picked file cannot be copied: " + ec.message()};
    return {true, target.string()};
}

PickAnswer RunChooser(const std::string& program, const PickRequest& request) {
    // The extra byte leaves room for the newline after a path of the full 4096 bytes.
    const SpawnResult run = SpawnProgram::Run(FilePicker::ChooserArguments(program, request), MaxPathBytes + 1);
    if (!run.started) return {false, "No file chooser on this machine (" + run.problem + ")"};
    if (run.exitCode == CancelledStatus) return {false, "Cancelled"};
    std::string path = run.output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // Once the trailing line ends are gone, a remaining newline means more than one line of
    // output, which is not taken as a path.
    if (run.exitCode != 0 || path.empty() || path.size() > MaxPathBytes || path.find('\n') != std::string::npos)
        return {false, "The file chooser failed" + (run.problem.empty() ? std::string() : ": " + run.problem)};
    return {true, path};
}

// Can be called from any thread. The generation is compared when the posted function runs, not
// when it is posted, so a reset in between still drops the answer.
void Deliver(unsigned generation, FilePicker::Callback callback, PickAnswer answer) {
    engine::MainThreadDispatcher::Enqueue([generation, callback = std::move(callback), answer = std::move(answer)] {
        if (generation != Current().generation.load()) return;
        callback(answer);
    });
}

}  // namespace

std::vector<std::string> FilePicker::ChooserArguments(const std::string& program, const PickRequest& request) {
    std::vector<std::string> args = {program, "--file-selection", "--title=" + request.title};
    for (const Filter& filter : filters)
        if (filter.mime == request.fileType) args.push_back("--file-filter=" + std::string(filter.globs));
    return args;
}

void FilePicker::Show(const PickRequest& request, Callback callback) {
    if (!callback) return;
    State& state = Current();
    const unsigned generation = state.generation.load();
    // Read here: the worker must not touch the main thread's settings.
    const std::string dataFolder = engine::Paths::persistentDataPath();
    std::string chooser;
    {
        std::lock_guard guard(state.lock);
        if (!state.queued.empty()) {
            PickAnswer answer = std::move(state.queued.front());
            state.queued.pop_front();
            // A queued answer is finished like a chosen one, so a copy request still needs a real
            // file behind it.
            Deliver(generation, std::move(callback), Finish(request, dataFolder, std::move(answer)));
            return;
        }
        // Copied under the lock, so the worker has its own string and a later UseChooser does not
        // affect it.
        chooser = state.chooser;
    }
    if (chooser.empty()) {
        Deliver(generation, std::move(callback), {false, "No file chooser on this machine"});
        return;
    }
    engine::Log::InfoF(tag, "Opening the file chooser: {}", request.title);
    // The thread outlives this call, so it captures everything by value. The lambda is mutable
    // because the callback is moved out of it at the end.
    std::thread([generation, chooser, request, dataFolder, callback = std::move(callback)]() mutable {
        PickAnswer answer = Finish(request, dataFolder, RunChooser(chooser, request));
        Deliver(generation, std::move(callback), std::move(answer));
    }).detach();
}

void FilePicker::QueueAnswer(PickAnswer answer) {
    std::lock_guard guard(Current().lock);
    Current().queued.push_back(std::move(answer));
}

void FilePicker::UseChooser(std::string program) {
    std::lock_guard guard(Current().lock);
    Current().chooser = std::move(program);
}

// Fields are cleared one by one because a state holding a mutex cannot be assigned. A chooser
// already running is not stopped; the raised generation discards its answer.
void FilePicker::Reset() {
    State& state = Current();
    std::lock_guard guard(state.lock);
    state.queued.clear();
    state.chooser.clear();
    ++state.generation;
}

}  // namespace sdk
