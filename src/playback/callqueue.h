#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Runs an engine's calls that can wait on its streaming threads (state
// changes, seeks, stream switches) one after another, in the order they were
// posted, on a thread of their own: the thread that posts them never waits.
// The queue may go before its last call has run; its thread then runs what is
// left and ends by itself. The program, as it ends, waits a few seconds for
// every queue to finish.
class CallQueue
{
public:
    CallQueue();
    ~CallQueue();
    CallQueue(const CallQueue &) = delete;
    CallQueue &operator=(const CallQueue &) = delete;

    void post(std::function<void()> job);
    // Waits up to `timeoutMs` for every queue of the process, gone ones
    // included, to have run all it was given; true when all have.
    static bool waitAll(int timeoutMs);

private:
    struct Queue;
    std::shared_ptr<Queue> m_queue;
};
