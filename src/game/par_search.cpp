#include "game/par_search.h"

#include <new>
#include <system_error>
#include <vector>

#include "game/records.h"
#include "labyrinth/route.h"

struct ParSearch::Work {
    WalkCells cells;
    int32_t row = 0, column = 0;
    uint32_t speedLimitMs = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    uint32_t parMs = NO_TIME;
    GoalReach reach = GoalReach::UNKNOWN;

    void Run()
    {
        uint32_t steps = 0;
        if (WalkToNearestGoal(cells, row, column, steps, &stop) && !stop) {
            parMs = ParTimeMs(steps, speedLimitMs);
            reach = GoalReach::REACHED;
        } else if (!stop) {
            reach = cells.anyGoal ? GoalReach::CUT_OFF : GoalReach::NO_GOAL;
        }
        done.store(true, std::memory_order_release);
    }
};

ParSearch::ParSearch(ParSearch&& other) noexcept : work(std::move(other.work)), thread(std::move(other.thread)) {}

ParSearch& ParSearch::operator=(ParSearch&& other) noexcept
{
    if (this != &other) {
        Cancel();
        work = std::move(other.work);
        thread = std::move(other.thread);
    }
    return *this;
}

ParSearch::~ParSearch()
{
    Cancel();
}

void ParSearch::Start(const Labyrinth& labyrinth, int32_t row, int32_t column, uint32_t speedLimitMs)
{
    Cancel();
    work.reset();
    if (!HasCells(labyrinth)) return;
    try {
        auto next = std::make_shared<Work>();
        // A bit a cell rather than the grid's byte: the copy is most of
        // what a large labyrinth's start adds to the grid.
        if (!PackWalkCells(labyrinth, next->cells)) return;   // no memory: no par
        next->row = row;
        next->column = column;
        next->speedLimitMs = speedLimitMs;
        work = next;
        thread = std::thread([next] { next->Run(); });
    } catch (const std::system_error&) {
        if (work) work->Run();   // no thread: the search is done here
    } catch (const std::bad_alloc&) {
        work.reset();   // no copy: no par, as for a labyrinth without a route
    }
}

bool ParSearch::Take(uint32_t& parMs, GoalReach& reach)
{
    if (!work) return false;
    if (thread.joinable()) thread.join();
    parMs = work->parMs;
    reach = work->reach;
    work.reset();
    return true;
}

bool ParSearch::Finished() const
{
    return work && work->done.load(std::memory_order_acquire);
}

void ParSearch::Cancel()
{
    if (!thread.joinable()) return;
    work->stop = true;
    thread.join();
    work.reset();
}
