#pragma once
// The system file picker's stand-in. On the desktop it is the desktop's
// file chooser, run on a worker thread; headless and in tests, answers
// queued beforehand. Every answer reaches its callback on the main thread,
// on a later frame. Without a chooser the answer is a failure with a reason.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sdk {

struct PickRequest {
    std::string title;
    // A MIME pattern: "audio/*", "text/*", "*/*".
    std::string fileType = "*/*";
    // Answer a copy in the data folder instead of the picked file itself.
    bool copyToLocal = false;
    // The copy's name; empty keeps the picked file's name.
    std::string localName;
};

struct PickAnswer {
    bool picked = false;
    // The file's path when picked; otherwise why not.
    std::string text;
};

class FilePicker {
public:
    using Callback = std::function<void(const PickAnswer&)>;

    // Largest file copied into the data folder.
    static constexpr std::uintmax_t MaxCopyBytes = 512u << 20;
    static constexpr const char* CopyFolder = "Picked";

    static std::string Validate() { return "file picker"; }
    static void Show(const PickRequest& request, Callback callback);
    // Taken, oldest first, before any chooser is asked.
    static void QueueAnswer(PickAnswer answer);
    // The chooser program ("zenity" on the desktop); empty: none.
    static void UseChooser(std::string program);
    // The chooser's argument list for a request (the program first).
    static std::vector<std::string> ChooserArguments(const std::string& program, const PickRequest& request);
    static void Reset();
};

}  // namespace sdk
