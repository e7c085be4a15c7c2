#pragma once
// A stage's id, name and description from the path of a song picked on the
// device, and the copy of that song into the game's own folder.
#include "core/StageData.h"

#include <string>
#include <string_view>

class FileUtils {
public:
    // The last part of the path before its first ".", trimmed; "" when the
    // last part has no ".".
    static std::string GetNameByPath(std::string_view pathOrUrl);
    // As GetNameByPath with " - ", "-" and " " turned into "_".
    static std::string GetIdByPath(std::string_view pathOrUrl);
    // text with every character but letters, digits, "_" and "-" turned into
    // "_", cut to maxPlainName: a safe file name for any text, never an empty
    // one for non-empty text.
    static std::string PlainName(std::string_view text);
    static constexpr std::size_t maxPlainName = 200;
    // Name, description, id and one Easy track with the given files.
    static Velora::Data::StageData& UpdateInfo(Velora::Data::StageData& stageData, const std::string& pathOrUrlMp3,
                                               const std::string& pathOrUrlMid);

    // How a copy ended: a full disk (or a file size limit) is told apart, as
    // the player can do something about it.
    enum class CopyEnd { Copied, Unreadable, NoSpace, Failed };
    struct CopyResult {
        CopyEnd end = CopyEnd::Failed;
        // Why it failed, for the log.
        std::string error;
    };
    // Copies source into a new file at target, flushed to disk. The target is
    // always made new, never opened through a link or over a file already
    // there; a copy that stops half way is removed.
    static CopyResult CopyToNewFile(const std::string& source, const std::string& target);
    // Puts a folder's renames on the disk; false when it could not.
    static bool SyncFolder(const std::string& folder);
};
