#pragma once
// Work shared among forked worker processes: each worker is a copy of the
// program that runs the jobs it is given one at a time and sends back each
// result as bytes; the parent hands out the jobs in order and takes the
// results as they come. A worker keeps its own memory and its own signal
// handling, so a job runs exactly as it would in the program alone.
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// The processors online (at least 1).
int online_cpus();

struct WorkerPool {
    // In a worker, right after it was made (signal handlers, say).
    std::function<void()> worker_start;
    // In a worker, when no job is left, before it ends.
    std::function<void()> worker_end;
    // In a worker: runs job `index`, gives its result.
    std::function<std::string(std::size_t index)> work;
    // In the parent: the result of job `index`.
    std::function<void(std::size_t index, const std::string& result)> done;
    // In the parent: the worker of job `index` ended without giving its
    // result: it crashed (`signal` 0), or the run was interrupted by `signal`
    // while it worked.
    std::function<void(std::size_t index, int signal)> lost;
    // In the parent, about every `tick_ms` milliseconds while jobs run.
    std::function<void()> tick;
    int tick_ms = 100;
};

// In a worker, while it runs a job: sends the job's result at once, so that
// the parent has it even when the worker is ended before the job returns;
// what the job then returns is not sent. False outside a worker (the caller
// keeps the result itself).
bool send_result_now(const std::string& result);

// In a worker, while it runs a job: its result comes later (the worker is
// given its next job meanwhile), through send_result_for.
void result_comes_later();
// In a worker: sends the result of a job taken earlier. False outside a
// worker.
bool send_result_for(std::size_t job, const std::string& result);

// Runs jobs 0 to count - 1 on `workers` worker processes (a worker that dies
// is replaced while jobs remain). SIGINT, SIGTERM and SIGHUP that the program
// does not ignore are passed on to the workers; the pool then waits for them
// to end, takes the results already sent, gives the jobs in progress to
// `lost` (not those whose results were to come later: like the jobs never
// given out, they are simply not done), puts the signals' default actions
// back and returns the signal's number (leaving the caller to end by it). Returns 0 when every job ran;
// -1 with errno set when no worker could be made (no job ran).
int run_worker_pool(std::size_t count, int workers, const WorkerPool& pool);

}  // namespace platform
