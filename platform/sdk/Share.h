#pragma once
// The system share sheet's stand-in: each share leaves a record in the
// outbox under the data folder (share_outbox.jsonl), and its text goes to
// the clipboard where the desktop has registered one.
#include <functional>
#include <string>

namespace sdk {

struct ShareItem {
    std::string title;
    std::string subject;
    std::string message;
    // Empty for a text share.
    std::string file;
    std::string type;
};

class Share {
public:
    using ClipboardHook = std::function<void(const std::string&)>;

    // Non-empty: the share sheet is there.
    static std::string Validate() { return "share outbox"; }
    // False (logged) when the record could not be written.
    static bool Send(const ShareItem& item);
    static std::string OutboxPath();
    // The desktop's clipboard; none headless.
    static void SetClipboardHook(ClipboardHook hook);
    static void Reset();
};

}  // namespace sdk
