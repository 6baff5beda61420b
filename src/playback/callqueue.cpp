#include "callqueue.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace {

// The queues whose threads still run, gone ones included.
std::mutex allLock;
std::condition_variable allDone;
int liveQueues = 0;

// How long the program, as it ends, waits for calls still under way (an
// engine being taken down).
constexpr int kExitWaitMs = 5000;

void waitAtExit() { CallQueue::waitAll(kExitWaitMs); }

void waitForQueuesAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(waitAtExit);
        else
            std::atexit(waitAtExit);
    });
}

} // namespace

struct CallQueue::Queue
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    bool closing = false;

    void run()
    {
        std::unique_lock<std::mutex> g(lock);
        for (;;) {
            changed.wait(g, [this] { return closing || !jobs.empty(); });
            if (jobs.empty()) {
                g.unlock();
                std::lock_guard<std::mutex> a(allLock);
                --liveQueues;
                allDone.notify_all();
                return; // closing, and nothing left
            }
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            g.unlock();
            job();
            job = nullptr; // what it held goes before the next call
            g.lock();
        }
    }
};

CallQueue::CallQueue() : m_queue(std::make_shared<Queue>())
{
    waitForQueuesAtExit();
    {
        std::lock_guard<std::mutex> a(allLock);
        ++liveQueues;
    }
    try {
        std::thread([queue = m_queue] { queue->run(); }).detach();
    } catch (const std::system_error &) {
        m_queue.reset(); // no thread to be had: calls run where they are posted
        std::lock_guard<std::mutex> a(allLock);
        --liveQueues;
    }
}

CallQueue::~CallQueue()
{
    if (!m_queue)
        return;
    std::lock_guard<std::mutex> g(m_queue->lock);
    m_queue->closing = true;
    m_queue->changed.notify_all();
}

void CallQueue::post(std::function<void()> job)
{
    if (!m_queue) {
        job();
        return;
    }
    std::lock_guard<std::mutex> g(m_queue->lock);
    m_queue->jobs.push_back(std::move(job));
    m_queue->changed.notify_all();
}

bool CallQueue::waitAll(int timeoutMs)
{
    std::unique_lock<std::mutex> a(allLock);
    return allDone.wait_for(a, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0), [] { return liveQueues == 0; });
}
