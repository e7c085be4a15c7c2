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
    // error, and heldElsewhere() set when another process holds it.
    bool Acquire(const std::string& folder, std::string* error = nullptr);
    void Release();
    bool held() const { return fd >= 0; }
    bool heldElsewhere() const { return busy; }

private:
    int fd = -1;
    bool busy = false;
};

}  // namespace engine
