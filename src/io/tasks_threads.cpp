#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "io/tasks.h"
#ifdef __linux__
#include <sched.h>
#endif

namespace menutrave {

namespace {

struct Job {
    std::function<void()> work;
    bool taken = false;  // by a thread, or by the caller waiting for it
    bool done = false;
};

class ThreadTasks final : public Tasks {
public:
    // The caller works too, on what it waits for: `width` - 1 threads.
    explicit ThreadTasks(unsigned width) : width_(width) {}

    ~ThreadTasks() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    unsigned width() const override { return width_; }

    std::unique_ptr<Running> start(std::function<void()> work) override {
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        if (!startThreads()) {
            job->taken = true;
            job->work();
            job->done = true;
            return std::make_unique<Handle>(*this, std::move(job));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(job);
        }
        queued_.notify_one();
        return std::make_unique<Handle>(*this, std::move(job));
    }

private:
    class Handle final : public Running {
    public:
        Handle(ThreadTasks& owner, std::shared_ptr<Job> job) : owner_(owner), job_(std::move(job)) {}
        ~Handle() override {
            std::unique_lock<std::mutex> lock(owner_.mutex_);
            if (!job_->taken) {
                job_->taken = true;  // dropped: nobody waits for it
                return;
            }
            owner_.finished_.wait(lock, [this] { return job_->done; });
        }
        // The caller works rather than waits: its own work when no thread has
        // taken it yet, else any other that waits, until its own is done. On
        // a machine busy with other programs it is often the only one of
        // these threads that runs, and a thread that sleeps wakes late.
        void wait() override {
            std::unique_lock<std::mutex> lock(owner_.mutex_);
            while (!job_->done) {
                std::shared_ptr<Job> work = job_->taken ? owner_.takeQueued() : job_;
                if (work == nullptr) {
                    owner_.finished_.wait(lock);
                    continue;
                }
                owner_.run(*work, lock);
            }
        }

    private:
        ThreadTasks& owner_;
        std::shared_ptr<Job> job_;
    };

    // Once; false where not one thread would start.
    bool startThreads() {
        if (started_) return !threads_.empty();
        started_ = true;
        try {
            for (unsigned k = 1; k < width_; ++k) threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // Fewer threads still do the work, only slower.
        }
        return !threads_.empty();
    }

    // The first queued work no thread has taken, or none; under the lock.
    std::shared_ptr<Job> takeQueued() {
        while (!queue_.empty()) {
            std::shared_ptr<Job> job = std::move(queue_.front());
            queue_.pop_front();
            if (!job->taken) return job;
        }
        return nullptr;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            std::shared_ptr<Job> job = takeQueued();
            if (job == nullptr) {
                if (stopping_) return;
                continue;
            }
            run(*job, lock);
        }
    }

    // Takes the job and does it outside the lock; `lock` holds mutex_.
    void run(Job& job, std::unique_lock<std::mutex>& lock) {
        job.taken = true;
        lock.unlock();
        job.work();
        lock.lock();
        job.done = true;
        finished_.notify_all();
    }

    const unsigned width_;
    bool started_ = false;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable queued_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
};

}  // namespace

unsigned usableCores() {
#ifdef __linux__
    // The cores this process is allowed, which a container or taskset may
    // make fewer than the machine's.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

std::unique_ptr<Tasks> coreTasks(unsigned width) {
    return std::make_unique<ThreadTasks>(width > 0 ? width : usableCores());
}

}  // namespace menutrave
