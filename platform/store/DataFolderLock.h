#pragma once
// One game per data folder: an exclusive lock on a file in the folder, held
// for as long as the object lives. A second process that asks for it is
// refused at once, so two games never write one save.
#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* FileName = "game.lock";

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // True when this process now holds the folder. False with the reason in
    // error, and heldElsewhere() set when another process holds it. A lock
    // file that is a link (symbolic or hard) is refused, never written through.
    bool Acquire(const std::string& folder, std::string* error = nullptr);
    void Release();
    bool held() const { return fd >= 0; }
    bool heldElsewhere() const { return busy; }

    // While held: deletes the temporaries and download parts that writes
    // cut short by a kill left in the folder (links among them are removed
    // themselves, never what they point at). Answers how many went.
    int SweepLeftovers() const;

private:
    int fd = -1;
    bool busy = false;
    std::string folderPath;
};

}  // namespace engine
