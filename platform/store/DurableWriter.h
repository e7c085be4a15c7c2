#pragma once
// Durable whole-file writes (as AtomicFile::Write) on one writer thread of
// their own, so that neither a toggle nor the first start stalls on the disk:
// each write waits for it twice (the file, then its folder). Only the newest
// text waiting for a file is written; what waits when the thread comes round
// is written together (AtomicFile::WriteAll), in the order first queued.
// What is still queued or held when the program exits is written on the way
// out, even when no one flushes.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

class DurableWriter {
public:
    // The one writer every durable background save goes through, so that one
    // Flush at exit waits for all of them.
    static DurableWriter& Shared();

    DurableWriter() = default;
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;
    ~DurableWriter();

    // False when the text is already on disk or on its way there. A failed
    // write is logged under logTag.
    bool Queue(const std::string& path, const std::string& text, std::string_view logTag);
    // Keeps the newest text for path until Release; an earlier one held for
    // it is dropped.
    void Hold(const std::string& path, std::string text, std::string_view logTag);
    // Hands every held text to the writer thread at once.
    void Release();
    // Holds the text until the main-thread dispatcher's next drain (once a
    // frame) or the next Flush: the saves of one frame, of any file, go to
    // disk once and together. Main thread.
    static void SaveSoon(const std::string& path, std::string text, std::string_view logTag);
    // The text just read from path is what is on disk: saving it unchanged
    // costs no write.
    void Remember(const std::string& path, const std::string& text);
    // The newest text for path that is held, queued or being written, for a
    // reader that must see it before it lands.
    std::optional<std::string> Unwritten(const std::string& path);
    // Waits for every held and queued write; false when the last write of
    // path failed.
    bool Flush(const std::string& path);

private:
    struct Job {
        std::string path;
        std::string text;
        std::string logTag;
        bool operator==(const Job&) const = default;
    };
    // What a write put on disk; the file's size and time tell whether it
    // was touched since.
    struct Written {
        std::string text;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
    };
    static std::optional<Written> Stamp(const std::string& path, const std::string& text);
    static bool StillOnDisk(const std::string& path, const Written& written);
    static Job* Find(std::vector<Job>& jobs, const std::string& path);
    // Queue with the lock held; the caller wakes the thread.
    bool QueueLocked(const std::string& path, const std::string& text, std::string_view logTag);
    void Run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::thread thread_;
    // Touched by the main thread only, outside the lock.
    std::vector<Job> held_;
    std::vector<Job> waiting_;
    std::vector<Job> inFlight_;
    std::map<std::string, Written> written_;
    std::map<std::string, bool> lastOk_;
    bool busy_ = false;
    bool stopping_ = false;
};

}  // namespace engine
