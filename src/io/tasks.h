// Work run at the same time as the caller, on the machine's other cores.
// Threads belong to the system: the core asks through this interface only,
// and a front end without threads (the page) passes none, so the core runs
// the same work one piece after the other.
#pragma once

#include <functional>
#include <memory>

namespace menutrave {

class Tasks {
public:
    // One piece of started work.
    class Running {
    public:
        // Drops the work if it has not started, else waits for its end.
        virtual ~Running() = default;
        // Returns once the work has run, maybe on the calling thread.
        virtual void wait() = 0;
    };

    virtual ~Tasks() = default;
    // How many pieces run at once; 1 where they run one after the other.
    virtual unsigned width() const = 0;
    // Starts `work`, which must not throw. It may run at once, before start
    // returns, or later on another thread.
    virtual std::unique_ptr<Running> start(std::function<void()> work) = 0;
};

// `width` threads on the machine's cores (0: one per core the process may
// run on), the caller's among them: it runs the work it waits for when no
// other thread has taken it yet. The others start when the first work comes;
// where none can be started the work runs in start() itself.
std::unique_ptr<Tasks> coreTasks(unsigned width = 0);

// How many cores this process may run on, at least 1.
unsigned usableCores();

}  // namespace menutrave
