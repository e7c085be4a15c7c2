#include "platform/store/DurableWriter.h"

#include "platform/engine/Log.h"
#include "platform/store/AtomicFile.h"

#include <algorithm>
#include <utility>

namespace engine {

DurableWriter& DurableWriter::Shared() {
    static DurableWriter writer;
    return writer;
}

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
    if (std::filesystem::file_size(path, ec) != written.size || ec) return false;
    return std::filesystem::last_write_time(path, ec) == written.time && !ec;
}

DurableWriter::Job* DurableWriter::WaitingFor(const std::string& path) {
    const auto found = std::find_if(waiting_.begin(), waiting_.end(), [&](const Job& job) { return job.path == path; });
    return found == waiting_.end() ? nullptr : &*found;
}

bool DurableWriter::Queue(const std::string& path, const std::string& text, std::string_view logTag) {
    std::lock_guard hold(lock_);
    // The newest text on its way, or else the one on disk, may already be this.
    Job* waiting = WaitingFor(path);
    const auto kept = written_.find(path);
    const bool already = waiting != nullptr              ? waiting->text == text
                         : busy_ && inFlight_.path == path ? inFlight_.text == text
                                                           : kept != written_.end() && kept->second.text == text &&
                                                                 StillOnDisk(path, kept->second);
    if (already) return false;
    Job job{path, text, std::string(logTag)};
    if (waiting != nullptr) *waiting = std::move(job);
    else waiting_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    changed_.notify_all();
    return true;
}

void DurableWriter::Hold(const std::string& path, std::string text, std::string_view logTag) {
    held_.emplace(Job{path, std::move(text), std::string(logTag)});
}

void DurableWriter::Release() {
    if (!held_) return;
    const Job job = std::move(*held_);
    held_.reset();
    Queue(job.path, job.text, job.logTag);
}

void DurableWriter::Remember(const std::string& path, const std::string& text) {
    std::optional<Written> stamp = Stamp(path, text);
    std::lock_guard hold(lock_);
    if (stamp) written_.insert_or_assign(path, std::move(*stamp));
    else written_.erase(path);
}

std::optional<std::string> DurableWriter::Unwritten(const std::string& path) {
    if (held_ && held_->path == path) return held_->text;
    std::lock_guard hold(lock_);
    if (const Job* waiting = WaitingFor(path)) return waiting->text;
    if (busy_ && inFlight_.path == path) return inFlight_.text;
    return std::nullopt;
}

bool DurableWriter::Flush(const std::string& path) {
    Release();
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return waiting_.empty() && !busy_; });
    const auto ok = lastOk_.find(path);
    return ok == lastOk_.end() || ok->second;
}

void DurableWriter::Run() {
    std::unique_lock hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        inFlight_ = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        busy_ = true;
        hold.unlock();
        std::string error;
        const bool ok = AtomicFile::Write(inFlight_.path, inFlight_.text, &error);
        if (!ok) Log::ErrorF(inFlight_.logTag, "cannot save {}: {}", inFlight_.path, error);
        std::optional<Written> stamp = ok ? Stamp(inFlight_.path, inFlight_.text) : std::nullopt;
        hold.lock();
        if (stamp) written_.insert_or_assign(inFlight_.path, std::move(*stamp));
        else written_.erase(inFlight_.path);
        lastOk_.insert_or_assign(inFlight_.path, ok);
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace engine
