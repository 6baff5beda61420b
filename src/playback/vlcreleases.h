#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Players that went, stopped and released each on a thread of its own (one
// waiting on a silent server must not hold up the others). Never destroyed:
// a release may still run while the process ends.
//
// Stopping a player waits for its downloads, and a server that holds its
// answers holds the stop, with the player's threads and buffers, for as long
// as it likes. So a server is let hold no more than kHeldPerServer players
// that went: a load from a server that holds that many waits until it gives
// one back (a load made to a server that holds everything would only be held
// in its turn). A player that has not stopped after kAbandonAfterMs is
// abandoned: the connections it waits on are closed (which lets most stops
// end), and it no longer counts against its server whether it ends or not.
class VlcReleases
{
public:
    static constexpr int kHeldPerServer = 3;
    static constexpr int kAbandonAfterMs = 4000;
    static constexpr int kAbandonRetryMs = 1000;
    static constexpr int kAbandonRetries = 120;

    static VlcReleases &instance()
    {
        static VlcReleases *releases = new VlcReleases;
        return *releases;
    }

    // `server`: where the player's stream came from; `abandon`: what gives
    // up on a stop that takes too long (on a thread of its own).
    void run(std::function<void()> job, const QByteArray &server, std::function<void()> abandon = {})
    {
        auto release = std::make_shared<Release>();
        {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_pending;
            ++m_byServer[server];
        }
        auto work = [this, server, release](std::function<void()> job) {
            job();
            job = nullptr; // what it held goes before it counts as done
            std::vector<std::function<void()>> ready;
            {
                std::lock_guard<std::mutex> g(m_lock);
                --m_pending;
                release->done = true;
                if (!release->abandoned)
                    ready = giveBack(server);
                m_done.notify_all();
            }
            for (const auto &f : ready)
                f();
        };
        if (abandon) {
            auto watch = [this, server, release, abandon = std::move(abandon)] {
                std::vector<std::function<void()>> ready;
                {
                    std::unique_lock<std::mutex> g(m_lock);
                    if (m_done.wait_for(g, std::chrono::milliseconds(kAbandonAfterMs), [&] { return release->done; }))
                        return;
                    release->abandoned = true;
                    ready = giveBack(server);
                }
                abandon();
                for (const auto &f : ready)
                    f();
                // What it asks for next may be held in its turn while it
                // stops: let go of that too, for as long as it takes.
                std::unique_lock<std::mutex> g(m_lock);
                for (int i = 0; i < kAbandonRetries; ++i) {
                    if (m_done.wait_for(g, std::chrono::milliseconds(kAbandonRetryMs), [&] { return release->done; }))
                        return;
                    g.unlock();
                    abandon();
                    g.lock();
                }
            };
            try {
                std::thread(std::move(watch)).detach();
            } catch (const std::system_error &) {
                // No thread to watch it: it counts until it ends.
            }
        }
        try {
            std::thread(work, job).detach();
        } catch (const std::system_error &) {
            work(std::move(job)); // no thread to be had: here, then
        }
    }

    // True when `server` may have a player now; otherwise `ready` is called,
    // on a release's thread, once it has given one back.
    bool roomFor(const QByteArray &server, std::function<void()> ready)
    {
        std::lock_guard<std::mutex> g(m_lock);
        const auto it = m_byServer.find(server);
        if (it == m_byServer.end() || it->second < kHeldPerServer)
            return true;
        m_waiting.emplace_back(server, std::move(ready));
        return false;
    }

    bool wait(int timeoutMs)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_done.wait_for(g, std::chrono::milliseconds(qMax(0, timeoutMs)), [this] { return m_pending == 0; });
    }

private:
    struct Release
    {
        bool done = false;      // guarded by m_lock
        bool abandoned = false; // guarded by m_lock
    };

    // `server` holds one player fewer: what waited for it, to be called
    // once the lock is let go. The caller holds m_lock.
    std::vector<std::function<void()>> giveBack(const QByteArray &server)
    {
        std::vector<std::function<void()>> ready;
        if (--m_byServer[server] <= 0)
            m_byServer.erase(server);
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (it->first == server) {
                ready.push_back(std::move(it->second));
                it = m_waiting.erase(it);
            } else {
                ++it;
            }
        }
        return ready;
    }

    std::mutex m_lock;
    std::condition_variable m_done;
    int m_pending = 0;
    std::map<QByteArray, int> m_byServer;
    std::vector<std::pair<QByteArray, std::function<void()>>> m_waiting;
};
