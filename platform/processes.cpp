/*
 * Runs numbered jobs in forked worker processes, each tied to the parent by two pipes: job numbers
 * go down, and results come back behind a header with job number and length. The parent gives each
 * worker one job at a time, waits in poll, passes results to the pool's callbacks and replaces
 * workers that end while jobs remain. A worker may send its result early, or promise it for later
 * and take another job meanwhile. An end signal is noted by a handler, which wakes poll through a
 * pipe; the parent then passes it on, collects what was finished and restores the signal settings.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "platform/files.h"

namespace platform {

// sysconf gives -1 when the number is not known; callers then get 1.
int online_cpus() {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : static_cast<int>(n);
}

namespace {

// Saved::end and Saved::handled run parallel to this list, and the loops count to 3, so all must
// change together.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal arriving just before poll would not interrupt it; the byte left in this pipe makes poll
// return at once. It does not block, so a full pipe cannot hang the handler.
int g_wake[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;

void on_end_signal(int sig) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    if (g_signal == 0) g_signal = sig;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_wake[1], &byte, 1);
    errno = saved;
}

struct Worker {
    pid_t pid = -1;
    int to = -1;     // job numbers go down this pipe
    int from = -1;   // results come up this one
    long job = -1;   // the job it runs, -1 when idle
    std::set<long> waiting;  // jobs it took whose results come later
    // Bytes not yet forming a whole result; one read of the pipe can end in the middle of a
    // header.
    std::string inbox;
};

// The length of a header that says: the job is taken, its result comes later.
constexpr std::uint64_t kLater = ~0ull;

struct Saved {
    struct sigaction end[3];
    bool handled[3] = {false, false, false};
    struct sigaction pipe {};
    sigset_t mask;
};

// Header of a result: the job number and the length of the bytes after it.
struct Header {
    std::uint64_t job;
    std::uint64_t length;
};

// A pipe may give fewer bytes than asked for. False means end or error, even after some bytes; the
// worker takes it as the end of its work.
bool read_exactly(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const long n = files::read_some(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The worker's side: where results go, the job it runs, whether its result
// was sent already.
int g_result_fd = -1;
// Set for each job by worker_main. The parent's g_result_fd stays -1, which is how the send
// functions know they are not in a worker.
std::uint64_t g_job = 0;
bool g_sent = false;
bool g_later = false;

bool send(std::uint64_t job, std::string result) {
    const Header h{job, result.size()};
    result.insert(0, reinterpret_cast<const char*>(&h), sizeof h);
    return files::write_all(g_result_fd, result);
}

[[noreturn]] void worker_main(int in, int out, const WorkerPool& pool) {
    g_result_fd = out;
    for (;;) {
        std::uint64_t job = 0;
        if (!read_exactly(in, &job, sizeof job)) break;
        g_job = job;
        g_sent = false;
        g_later = false;
        std::string result = pool.work(static_cast<std::size_t>(job));
        // A promised result sends only a header, which frees the worker for another job. If the
        // result went out already, the string that work returned is dropped.
        if (g_later && !g_sent) {
            const Header h{job, kLater};
            if (!files::write_all(g_result_fd, &h, sizeof h)) break;
        } else if (!g_sent && !send(job, std::move(result))) {
            break;
        }
    }
    if (pool.worker_end) pool.worker_end();
    // _exit runs no exit handlers inherited from the parent and flushes nothing, so stdio is
    // flushed by hand.
    std::fflush(nullptr);
    ::_exit(0);
}

// Resetting to -1 makes a second call do nothing, rather than close a descriptor that has since
// reused the number.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Both callers block the end signals first. Otherwise one could reach the child while it still has
// the parent's handler.
bool spawn(std::size_t slot, std::vector<Worker>& workers, const WorkerPool& pool, const Saved& saved) {
    int down[2], up[2];
    if (::pipe2(down, O_CLOEXEC) != 0) return false;
    if (::pipe2(up, O_CLOEXEC) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        return false;
    }
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int e = errno;
        for (int fd : {down[0], down[1], up[0], up[1]}) ::close(fd);
        errno = e;
        return false;
    }
    if (pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        // The child inherits the parent's ends of the other workers' pipes. If it kept a writing
        // end, that worker would not see its job pipe close and would not end.
        for (Worker& w : workers) {
            close_fd(w.to);
            close_fd(w.from);
        }
        close_fd(g_wake[0]);
        close_fd(g_wake[1]);
        for (int i = 0; i < 3; ++i) {
            if (!saved.handled[i]) continue;
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigemptyset(&dfl.sa_mask);
            ::sigaction(kEndSignals[i], &dfl, nullptr);
        }
        ::sigaction(SIGPIPE, &saved.pipe, nullptr);
        // Runs with the end signals still blocked; one that arrived meanwhile acts when the mask
        // is restored.
        if (pool.worker_start) pool.worker_start();
        ::sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
        worker_main(down[0], up[1], pool);
    }
    ::close(down[0]);
    ::close(up[1]);
    Worker& w = workers[slot];
    w = Worker{};
    w.pid = pid;
    w.to = down[1];
    w.from = up[0];
    return true;
}

// Closing the job pipe first lets an idle worker end, so that waitpid returns. A slot already
// reaped has pid -1 and is passed over.
void reap(Worker& w) {
    close_fd(w.to);
    close_fd(w.from);
    if (w.pid > 0) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {}
    }
    w.pid = -1;
}

// Takes every whole result in the worker's inbox.
void take_results(Worker& w, const WorkerPool& pool) {
    for (;;) {
        if (w.inbox.size() < sizeof(Header)) return;
        Header h;
        std::memcpy(&h, w.inbox.data(), sizeof h);
        // Tested before the length check, which would otherwise wait for that many bytes.
        if (h.length == kLater) {
            w.inbox.erase(0, sizeof h);
            if (static_cast<long>(h.job) == w.job) w.job = -1;
            w.waiting.insert(static_cast<long>(h.job));
            continue;
        }
        // With 50 bytes in the inbox and a length of 100, only 34 follow the 16-byte header, so
        // the rest is awaited.
        if (w.inbox.size() - sizeof h < h.length) return;
        const std::string result = w.inbox.substr(sizeof h, h.length);
        w.inbox.erase(0, sizeof h + h.length);
        // A result may belong to an earlier, promised job; only the current job's makes the worker
        // idle.
        if (static_cast<long>(h.job) == w.job) w.job = -1;
        w.waiting.erase(static_cast<long>(h.job));
        pool.done(static_cast<std::size_t>(h.job), result);
    }
}

// Reads what the worker sent; false at its end.
bool receive(Worker& w, const WorkerPool& pool) {
    char buffer[64 * 1024];
    const long n = files::read_some(w.from, buffer, sizeof buffer);
    if (n <= 0) return false;
    w.inbox.append(buffer, static_cast<std::size_t>(n));
    take_results(w, pool);
    return true;
}

void restore(const Saved& saved, bool to_default) {
    for (int i = 0; i < 3; ++i) {
        if (!saved.handled[i]) continue;
        struct sigaction sa = saved.end[i];
        if (to_default) {
            sa = {};
            sa.sa_handler = SIG_DFL;
            sigemptyset(&sa.sa_mask);
        }
        ::sigaction(kEndSignals[i], &sa, nullptr);
    }
    ::sigaction(SIGPIPE, &saved.pipe, nullptr);
    // Closed after the handlers are removed, since on_end_signal writes to it.
    close_fd(g_wake[0]);
    close_fd(g_wake[1]);
}

}  // namespace

bool send_result_now(const std::string& result) {
    if (g_result_fd < 0 || g_sent) return false;
    g_sent = true;
    send(g_job, result);
    return true;
}

// Looked at when work returns; it has no effect if the result was sent by then.
void result_comes_later() { g_later = true; }

bool send_result_for(std::size_t job, const std::string& result) {
    if (g_result_fd < 0) return false;
    if (job == g_job) g_sent = true;  // no later word for it: this is its result
    send(job, result);
    return true;
}

// Returns 0 when the run is over, the signal number when one ended it, and -1 with errno set when
// no worker could be started.
int run_worker_pool(std::size_t count, int workers, const WorkerPool& pool) {
    if (count == 0) return 0;
    if (workers < 1) workers = 1;
    if (static_cast<std::size_t>(workers) > count) workers = static_cast<int>(count);

    Saved saved;
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kEndSignals) sigaddset(&block, sig);
    ::sigprocmask(SIG_BLOCK, &block, &saved.mask);
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int e = errno;
        ::sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
        errno = e;
        return -1;
    }
    g_signal = 0;
    for (int i = 0; i < 3; ++i) {
        struct sigaction old {};
        // A signal the caller ignores stays ignored, in the workers too, as under nohup.
        if (::sigaction(kEndSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        saved.end[i] = old;
        saved.handled[i] = true;
        struct sigaction sa {};
        sa.sa_handler = on_end_signal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(kEndSignals[i], &sa, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &saved.pipe);  // a worker gone is seen at its pipe's end

    std::vector<Worker> pool_workers(static_cast<std::size_t>(workers));
    int made = 0;
    for (std::size_t i = 0; i < pool_workers.size(); ++i)
        if (spawn(i, pool_workers, pool, saved)) ++made;
    ::sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
    if (made == 0) {
        // Kept aside because restore makes system calls that may change errno.
        const int e = errno;
        restore(saved, false);
        errno = e;
        return -1;
    }

    std::size_t next = 0;
    auto give = [&](Worker& w) {
        if (w.pid < 0 || w.job >= 0 || w.to < 0) return;
        if (next >= count) {
            close_fd(w.to);  // no more work: the worker ends at the pipe's end
            return;
        }
        const std::uint64_t job = next;
        // The job counts as given only after the write: if it fails, next stays put and another
        // worker gets the same number.
        if (!files::write_all(w.to, &job, sizeof job)) {
            close_fd(w.to);  // the worker is gone; its end is seen at its pipe
            return;
        }
        w.job = static_cast<long>(next++);
    };
    for (Worker& w : pool_workers) give(w);

    using Clock = std::chrono::steady_clock;
    auto last_tick = Clock::now();
    for (;;) {
        // Rebuilt each round, as workers end and are replaced. Entry 0 is the wake pipe, so fds[k]
        // belongs to owners[k - 1].
        std::vector<pollfd> fds;
        std::vector<std::size_t> owners;
        fds.push_back({g_wake[0], POLLIN, 0});
        for (std::size_t i = 0; i < pool_workers.size(); ++i) {
            if (pool_workers[i].from < 0) continue;
            fds.push_back({pool_workers[i].from, POLLIN, 0});
            owners.push_back(i);
        }
        if (owners.empty()) break;
        const int ready = ::poll(fds.data(), fds.size(), pool.tick_ms);
        if (ready < 0 && errno != EINTR) break;
        if (g_signal != 0) break;
        for (std::size_t k = 1; ready > 0 && k < fds.size(); ++k) {
            // A closed pipe also sets revents, so a worker's end is found by the read in receive.
            if (fds[k].revents == 0) continue;
            Worker& w = pool_workers[owners[k - 1]];
            if (receive(w, pool)) {
                give(w);
                continue;
            }
            // A worker that ran out of work also arrives here, but with job -1 and nothing
            // waiting, so nothing is lost. A lost job is reported, not run again.
            const long job = w.job;
            const std::set<long> waiting = std::move(w.waiting);
            reap(w);
            if (job >= 0) pool.lost(static_cast<std::size_t>(job), 0);
            for (long later : waiting) pool.lost(static_cast<std::size_t>(later), 0);
            if (next < count) {
                ::sigprocmask(SIG_BLOCK, &block, nullptr);
                const bool again = spawn(owners[k - 1], pool_workers, pool, saved);
                ::sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
                if (again) give(pool_workers[owners[k - 1]]);
            }
        }
        // Results can make poll return early, so the elapsed time is measured rather than a tick
        // taken per round.
        if (pool.tick && Clock::now() - last_tick >= std::chrono::milliseconds(pool.tick_ms)) {
            last_tick = Clock::now();
            pool.tick();
        }
    }

    const int sig = g_signal;
    if (sig != 0) {
        for (Worker& w : pool_workers)
            if (w.pid > 0) ::kill(w.pid, sig);
        for (Worker& w : pool_workers) {
            if (w.pid < 0) continue;
            close_fd(w.to);
            // Results already in the pipe still count as done. The job is read only afterwards,
            // because receive may clear it.
            while (w.from >= 0 && receive(w, pool)) {}
            const long job = w.job;
            reap(w);
            // Jobs whose results were to come later are not done, as the
            // jobs never given out are not: only the one in progress is lost.
            if (job >= 0) pool.lost(static_cast<std::size_t>(job), sig);
        }
    }
    // Jobs never given to a worker (no worker could be made again) are lost too.
    for (Worker& w : pool_workers) reap(w);
    if (sig == 0)
        for (; next < count; ++next) pool.lost(next, 0);
    restore(saved, sig != 0);
    return sig;
}

}  // namespace platform
