#pragma once
#include <optional>
#include <string>
#include <string_view>

// Where a stage list downloaded from an address is kept: a folder of its own
// inside the data folder, so that no name an address gives can reach the
// save or any other file of the game. The name is outside input: only a
// plain file name is taken, and a copy is served only to the address it was
// written for.
class StageListFile {
public:
    // Addresses on these hosts carry their file name in their own place.
    static inline std::string cloudStorageHost = "files.appservices.invalid";
    static inline std::string sharedDriveHost = "drive.shared.invalid";
    static constexpr std::string_view DefaultName = "stage_list.csv";
    static constexpr std::string_view FolderName = "stage_lists";
    // Larger texts are not stage lists.
    static constexpr std::size_t MaxBytes = 4 * 1024 * 1024;

    // The name derived from the address; the default when it is not safe.
    static std::string FileName(std::string_view url);
    // A single plain name that is not one of the folder's own records.
    static bool IsSafeName(std::string_view name);
    static std::string Folder();
    static std::string LocalPath(std::string_view url);
    // The copy's text when one was written for exactly this address.
    static std::optional<std::string> ReadCopy(std::string_view url);
    static bool WriteCopy(std::string_view url, const std::string& text);

private:
    static std::string DerivedName(std::string_view url);
    // Beside the copy: the address it came from.
    static std::string SourcePath(const std::string& copyPath) { return copyPath + ".source"; }
};
