// The shortest walk from a cell to the nearest goal, and the par time it gives.
#pragma once
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "labyrinth/labyrinth.h"

// Breadth-first over open cells, through their edges (the player cannot pass
// between two walls that only touch at a corner). Gives the number of steps
// from (row, column) to the nearest goal cell; false when no goal can be
// reached, or the walk's memory cannot be had. A `stop` set from another
// thread ends the walk early, with false.
bool ShortestRouteToGoal(const Labyrinth& labyrinth, int32_t row, int32_t column, uint32_t& steps,
                         const std::atomic<bool>* stop = nullptr);

// What a walk to the nearest goal needs of a grid: a bit a cell for the cells
// open and not yet reached (2 MiB for 4096 x 4096, an eighth of the grid), and
// the goal cells of each 64-cell word that has any, found through a bit a word.
// Its own copy, so the grid may be replaced or let go while a walk goes on. A
// walk clears the cells it reaches: one packing serves one walk.
struct WalkCells {
    std::vector<uint64_t> open;         // cell k at bit k % 64 of word k / 64
    std::vector<uint64_t> goalWords;    // bit w: word w of `open` has goal cells
    std::vector<uint32_t> goalsBefore;  // words with goal cells before each word of goalWords
    std::vector<uint64_t> goals;        // their goal cells, in word order
    int32_t width = 0;
    int32_t height = 0;
    bool anyGoal = false;
};
// False, and no cells, without a grid or the memory for them.
bool PackWalkCells(const Labyrinth& labyrinth, WalkCells& cells);
// ShortestRouteToGoal's steps over packed cells, the packing used up.
bool WalkToNearestGoal(WalkCells& cells, int32_t row, int32_t column, uint32_t& steps,
                       const std::atomic<bool>* stop = nullptr);

struct RouteCell {
    int32_t row;
    int32_t column;
};

// The steps from every cell to its nearest goal, found breadth-first from
// all the goals at once, for the goal beacon: it asks every second from
// wherever the player stands, and one search from there takes about a
// second on a 4096 x 4096 labyrinth. A cell keeps its steps modulo 3 only
// (two bits, 4 MiB for 4096 x 4096): beside it, a cell one step nearer is
// told apart from one as near or farther, which is all a walk down to the
// goal needs. The cells of every MILESTONE_STEPS-th step keep their goal and
// steps whole, so that walk stops at the first it meets. Found a share at a
// time, so no tick waits for it.
const uint32_t MILESTONE_STEPS = 256;
struct Milestone {
    size_t goal;
    uint32_t steps;
};
struct GoalDistances {
    const unsigned char* cells = nullptr;   // the grid begun with
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> marks;             // four cells a byte: steps % 3, or 3 where no goal is reached
    std::unordered_map<size_t, Milestone> milestones;
    size_t scanned = 0;                     // cells looked at for goals so far
    std::vector<size_t> frontier, next;     // the cells `distance` steps away, and one step more
    size_t visited = 0;                     // of the frontier
    uint32_t distance = 0;
    bool complete = false;
    bool failed = false;                    // no memory for it
};

// Goes on with the search for about `budget` cells; true once it is
// complete. Another grid than the one begun with starts it afresh.
bool ExtendGoalDistances(GoalDistances& distances, const Labyrinth& labyrinth, size_t budget);
// Once complete: a goal that a shortest walk from (row, column) ends on, and
// its steps, as ShortestRouteToGoal counts them; false where no goal is
// reached.
bool NearestGoalOf(const GoalDistances& distances, const Labyrinth& labyrinth, int32_t row, int32_t column,
                   RouteCell& goal, uint32_t& steps);

// The same walk's cells after (row, column), in walking order, the goal cell
// last; at most `maxCells` of them, the nearest ones. False, and no cells,
// where ShortestRouteToGoal finds no walk.
bool RouteToGoal(const Labyrinth& labyrinth, int32_t row, int32_t column, uint32_t maxCells,
                 std::vector<RouteCell>& cells);

// Cells walked per tick at full speed, the same step the movement code takes.
const double CELLS_PER_TICK = 0.05;

// The time `steps` cells take at full walking speed, one tick per
// `speedLimitMs`, rounded up to whole seconds; saturates instead of wrapping.
uint32_t ParTimeMs(uint32_t steps, uint32_t speedLimitMs);
