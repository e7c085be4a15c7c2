/*
 * Moves each text from held_ to waiting_ to inFlight_ and so to disk, then notes the outcome in
 * written_ and lastOk_. Hold and Release work on held_ without the lock; everything from waiting_
 * onwards is shared with the writer thread under lock_. Run takes all of waiting_ as one batch and
 * writes it with the lock released, so new texts can queue meanwhile. The one condition variable
 * changed_ wakes both the writer, when there is work, and Flush, when there is none left.
 */
#include "platform/store/DurableWriter.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/store/AtomicFile.h"

#include <algorithm>
#include <utility>

namespace engine {

DurableWriter& DurableWriter::Shared() {
    static DurableWriter writer;
    return writer;
}

// The order matters: held texts are queued first, then the stop is announced, and the join waits
// until Run has emptied the queue. stopping_ is set under the lock so that the writer cannot miss
// it between its check and its sleep.
DurableWriter::~DurableWriter() {
    Release();
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::optional<DurableWriter::Written> DurableWriter::Stamp(const std::string& path, const std::string& text) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return Written{text, size, time};
}

bool DurableWriter::StillOnDisk(const std::string& path, const Written& written) {
    std::error_code ec;
    // On an error file_size returns the largest value, which already differs from a real size; ec
    // settles it either way.
    if (std::filesystem::file_size(path, ec) != written.size || ec) return false;
    return std::filesystem::last_write_time(path, ec) == written.time && !ec;
}

DurableWriter::Job* DurableWriter::Find(std::vector<Job>& jobs, const std::string& path) {
    const auto found = std::find_if(jobs.begin(), jobs.end(), [&](const Job& job) { return job.path == path; });
    return found == jobs.end() ? nullptr : &*found;
}

// Compares with the newest known text only. With A on disk and B being written, queueing A again
// must write it, since B is about to replace it; a look at written_ alone would drop the save.
bool DurableWriter::QueueLocked(const std::string& path, const std::string& text, std::string_view logTag) {
    // The newest text on its way, or else the one on disk, may already be this.
    Job* waiting = Find(waiting_, path);
    const Job* writing = busy_ ? Find(inFlight_, path) : nullptr;
    const auto kept = written_.find(path);
    const bool already = waiting != nullptr   ? waiting->text == text
                         : writing != nullptr ? writing->text == text
                                              : kept != written_.end() && kept->second.text == text &&
                                                    StillOnDisk(path, kept->second);
    if (already) return false;
    Job job{path, text, std::string(logTag)};
    // Replaced in place, so the path keeps its turn in the queue and appears at most once in a
    // batch.
    if (waiting != nullptr) *waiting = std::move(job);
    else waiting_.push_back(std::move(job));
    // The thread starts with the first real write; its Run then waits for the lock the caller
    // still holds.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    return true;
}

bool DurableWriter::Queue(const std::string& path, const std::string& text, std::string_view logTag) {
    std::lock_guard hold(lock_);
    const bool queued = QueueLocked(path, text, logTag);
    // Wakes all, because a Flush may sleep on the same variable and a single wake-up could go to
    // it instead of the writer.
    changed_.notify_all();
    return queued;
}

void DurableWriter::Hold(const std::string& path, std::string text, std::string_view logTag) {
    Job job{path, std::move(text), std::string(logTag)};
    if (Job* held = Find(held_, path)) *held = std::move(job);
    else held_.push_back(std::move(job));
}

void DurableWriter::Release() {
    if (held_.empty()) return;
    const std::vector<Job> jobs = std::move(held_);
    held_.clear();
    std::lock_guard hold(lock_);
    for (const Job& job : jobs) QueueLocked(job.path, job.text, job.logTag);
    changed_.notify_all();
}

void DurableWriter::SaveSoon(const std::string& path, std::string text, std::string_view logTag) {
    Shared().Hold(path, std::move(text), logTag);
    // Each call enqueues a Release; the first one to run hands over everything held, and the rest
    // find held_ empty and return.
    MainThreadDispatcher::Enqueue([] { Shared().Release(); });
}

void DurableWriter::Remember(const std::string& path, const std::string& text) {
    // The disk is asked before the lock is taken, so the writer is not kept waiting. Without a
    // stamp the old entry is dropped, and the next Queue writes.
    std::optional<Written> stamp = Stamp(path, text);
    std::lock_guard hold(lock_);
    if (stamp) written_.insert_or_assign(path, std::move(*stamp));
    else written_.erase(path);
}

std::optional<std::string> DurableWriter::Unwritten(const std::string& path) {
    // Searched from newest to oldest: held, then waiting, then being written.
    if (const Job* held = Find(held_, path)) return held->text;
    std::lock_guard hold(lock_);
    if (const Job* waiting = Find(waiting_, path)) return waiting->text;
    if (const Job* writing = busy_ ? Find(inFlight_, path) : nullptr) return writing->text;
    return std::nullopt;
}

bool DurableWriter::Flush(const std::string& path) {
    Release();
    std::unique_lock hold(lock_);
    // Waits for the whole queue, not just for path. A path this writer has never written counts as
    // fine below.
    changed_.wait(hold, [this] { return waiting_.empty() && !busy_; });
    const auto ok = lastOk_.find(path);
    return ok == lastOk_.end() || ok->second;
}

void DurableWriter::Run() {
    std::unique_lock hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
        // Reached with an empty queue only when stopping; a stop with work left goes round again
        // and writes it first.
        if (waiting_.empty()) return;
        inFlight_ = std::move(waiting_);
        waiting_.clear();
        busy_ = true;
        hold.unlock();
        std::vector<AtomicFile::Replacement> files;
        // The replacements only view the texts in inFlight_, so that vector must not change until
        // WriteAll returns. Other threads only read it meanwhile, under the lock.
        for (const Job& job : inFlight_) files.push_back({job.path, job.text});
        const std::vector<std::string> errors = AtomicFile::WriteAll(files);
        std::vector<std::optional<Written>> stamps;
        for (std::size_t i = 0; i < inFlight_.size(); ++i) {
            const Job& job = inFlight_[i];
            if (!errors[i].empty()) Log::ErrorF(job.logTag, "cannot save {}: {}", job.path, errors[i]);
            stamps.push_back(errors[i].empty() ? Stamp(job.path, job.text) : std::nullopt);
        }
        hold.lock();
        for (std::size_t i = 0; i < inFlight_.size(); ++i) {
            const std::string& path = inFlight_[i].path;
            if (stamps[i]) written_.insert_or_assign(path, std::move(*stamps[i]));
            else written_.erase(path);
            lastOk_.insert_or_assign(path, errors[i].empty());
        }
        inFlight_.clear();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace engine
