// A FIFO that nobody writes to, for code that must refuse it without
// waiting for a writer. Should a reader wait anyway, a writer comes after a
// bound and leaves at once, so that the reader gets to the end of the file
// and the test ends, failing on released().
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace menutrave::testing {

class UnwrittenFifo {
public:
    explicit UnwrittenFifo(std::string path, std::chrono::seconds bound = std::chrono::seconds(10))
        : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) watch_ = std::thread([this, bound] { watch(bound); });
    }
    ~UnwrittenFifo() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (watch_.joinable()) watch_.join();
    }
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

    bool made() const { return made_; }
    const std::string& path() const { return path_; }
    // True when a reader had to be let go by the writer of last resort.
    bool released() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return released_;
    }

private:
    void watch(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!done_) {
            if (wake_.wait_until(lock, until) != std::cv_status::timeout) continue;
            // Succeeds only while a reader has it open (or waits to).
            const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ::close(writer);
                released_ = true;
            }
            wake_.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    std::string path_;
    bool made_ = false;
    bool done_ = false;
    bool released_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread watch_;
};

}  // namespace menutrave::testing
