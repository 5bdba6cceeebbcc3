/*
 * Finds shortest four-way walks over a labyrinth's non-wall cells to the nearest goal in three
 * ways. Search is a plain breadth-first search behind ShortestRouteToGoal and RouteToGoal, and the
 * latter also keeps two arrival bits a cell so it can trace the walk back. PackWalkCells makes a
 * bit-packed copy of the grid that one WalkToNearestGoal uses up. ExtendGoalDistances builds a
 * field of steps modulo 3 from all goals at once, a budget at a time, and NearestGoalOf answers
 * from any cell by walking down it, but only once that field is complete for the same grid pointer
 * and size. ParTimeMs turns a step count into whole seconds of walking.
 */
#include "labyrinth/route.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace {

// Any kind but wall can be walked on, so start and goal cells count as open.
bool IsOpen(const Palette& palette, const LabyrinthGrid& grid, size_t cell)
{
    return KindOfLetter(palette.entries[grid.cells[cell]].letter) != CELL_WALL;
}

// How a cell was first reached, two bits a cell, kept only when the walk
// itself is wanted: 4 MiB for 4096 x 4096.
enum Arrival : uint8_t { FROM_ABOVE, FROM_LEFT, FROM_RIGHT, FROM_BELOW };

struct Arrivals {
    std::vector<uint8_t> bits;
    // Set only ORs the two bits in, so it relies on assign having zeroed the bytes and on each
    // cell being set once, which Search's seen check keeps; cell 6, for one, lives in bits 4 and 5
    // of byte 1.
    void Set(size_t cell, Arrival from) { bits[cell / 4] |= uint8_t(from << (cell % 4 * 2)); }
    Arrival Get(size_t cell) const { return Arrival(bits[cell / 4] >> (cell % 4 * 2) & 3u); }
};

// Breadth-first from (row, column); the goal cell reached first, or false.
bool Search(const Labyrinth& labyrinth, int32_t row, int32_t column, Arrivals* arrivals, size_t& goal,
            uint32_t& steps, const std::atomic<bool>* stop)
{
    const Palette& palette = labyrinth.palette;
    const LabyrinthGrid& grid = labyrinth.grid;
    // No grid, an empty one, or a start outside it finds nothing.
    if (!grid.cells || grid.width <= 0 || grid.height <= 0) return false;
    if (row < 0 || column < 0 || row >= grid.height || column >= grid.width) return false;
    const size_t width = size_t(grid.width);
    const size_t cellCount = width * size_t(grid.height);
    // One bit per cell and two frontiers: a few MiB even for 4096 x 4096.
    std::vector<uint64_t> seen;
    std::vector<size_t> frontier, next;
    try {
        // Both sizes round up: 65 cells need two words of seen, and 5 cells two bytes of arrivals;
        // a failed allocation reports no route instead of throwing.
        seen.assign((cellCount + 63) / 64, 0);
        if (arrivals) arrivals->bits.assign((cellCount + 3) / 4, 0);
        frontier.reserve(1024);
        next.reserve(1024);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A cell is marked seen even when it is a wall, so each wall is tested once; only open cells
    // get an arrival and join the next level.
    auto visit = [&](size_t cell, Arrival from) {
        if (seen[cell / 64] >> (cell % 64) & 1u) return;
        seen[cell / 64] |= uint64_t(1) << (cell % 64);
        if (!IsOpen(palette, grid, cell)) return;
        if (arrivals) arrivals->Set(cell, from);
        next.push_back(cell);
    };
    next.clear();
    // The start's arrival is never read back, since RouteToGoal's walk back stops before it; a
    // start that is a wall leaves next empty, and the search returns false.
    visit(size_t(row) * width + size_t(column), FROM_ABOVE);
    try {
        for (uint32_t distance = 0; !next.empty(); ++distance) {
            if (stop && stop->load(std::memory_order_relaxed)) return false;
            frontier.swap(next);
            next.clear();
            for (size_t cell : frontier) {
                // A goal is recognised when its level is taken up, so distance is its step count;
                // a start on a goal gives 0.
                if (KindOfLetter(palette.entries[grid.cells[cell]].letter) == CELL_GOAL) {
                    goal = cell;
                    steps = distance;
                    return true;
                }
                const size_t r = cell / width;
                const size_t c = cell % width;
                // Neighbours go up, left, right, down; the arrival names the side a neighbour was
                // entered from, so the cell above is reached FROM_BELOW, which RouteToGoal undoes
                // by adding width.
                if (r > 0) visit(cell - width, FROM_BELOW);
                if (c > 0) visit(cell - 1, FROM_RIGHT);
                if (c + 1 < width) visit(cell + 1, FROM_LEFT);
                if (r + 1 < size_t(grid.height)) visit(cell + width, FROM_ABOVE);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return false;
}

}  // namespace

bool ShortestRouteToGoal(const Labyrinth& labyrinth, int32_t row, int32_t column, uint32_t& steps,
                         const std::atomic<bool>* stop)
{
    // goal is only wanted by RouteToGoal; no arrivals are kept for a bare step count.
    size_t goal = 0;
    return Search(labyrinth, row, column, nullptr, goal, steps, stop);
}

namespace {

bool IsOpen(const WalkCells& cells, size_t cell)
{
    // A set bit means open and not yet reached; goal cells are never set, so they never join a
    // frontier.
    return cells.open[cell / 64] >> (cell % 64) & 1u;
}

void MarkReached(WalkCells& cells, size_t cell)
{
    cells.open[cell / 64] &= ~(uint64_t(1) << (cell % 64));
}

bool IsWalkGoal(const WalkCells& cells, size_t cell)
{
    // The goal word is found by rank: with goal cells in words 3 and 70 only, goals holds those
    // two words and goalsBefore is {0, 1}, and word 70 (bit 6 of goalWords[1], nothing set below
    // it) ranks 1 + 0 = 1.
    const size_t word = cell / 64;
    const uint64_t marks = cells.goalWords[word / 64];
    const uint64_t below = (uint64_t(1) << (word % 64)) - 1;
    if (!(marks >> (word % 64) & 1u)) return false;
    const size_t rank = cells.goalsBefore[word / 64] + size_t(__builtin_popcountll(marks & below));
    return cells.goals[rank] >> (cell % 64) & 1u;
}

}  // namespace

bool PackWalkCells(const Labyrinth& labyrinth, WalkCells& cells)
{
    // Reset first, so every false return leaves no cells.
    cells = WalkCells{};
    const LabyrinthGrid& grid = labyrinth.grid;
    if (!grid.cells || grid.width <= 0 || grid.height <= 0) return false;
    uint8_t kinds[MAX_PALETTE_ROWS];   // bit 0 open, bit 1 goal
    for (unsigned k = 0; k < MAX_PALETTE_ROWS; ++k) {
        const CellKind kind = KindOfLetter(labyrinth.palette.entries[k].letter);
        // A goal is 2, not 3: goal cells are kept out of the open bits, which WalkToNearestGoal
        // relies on to stop at a goal as soon as it is met.
        kinds[k] = kind == CELL_GOAL ? 2 : kind == CELL_WALL ? 0 : 1;
    }
    const size_t cellCount = size_t(grid.width) * size_t(grid.height);
    const size_t words = (cellCount + 63) / 64;
    try {
        cells.open.assign(words, 0);
        cells.goalWords.assign((words + 63) / 64, 0);
        cells.goalsBefore.assign(cells.goalWords.size(), 0);
        // The start of play waits for this: eight cells' kinds a byte each in one
        // word, gathered to eight bits by one multiplication.
        const uint64_t ONES = 0x0101010101010101ull, GATHER = 0x0102040810204080ull;
        const unsigned char* from = grid.cells;
        for (size_t w = 0; w < words; ++w) {
            uint64_t open = 0, goal = 0;
            // A full word of 64 cells takes the fast path; only the last word can be short.
            if (cellCount - w * 64 >= 64) {
                for (unsigned eight = 0; eight < 64; eight += 8, from += 8) {
                    uint64_t x = 0;
                    for (unsigned k = 0; k < 8; ++k) x |= uint64_t(kinds[from[k]]) << (8 * k);
                    // Multiplying by GATHER sends the low bit of byte k to bit 56 + k without
                    // carries, since every partial product lands on its own bit; the shift down
                    // leaves cell k of the eight at bit k, and the shift by eight places the group
                    // in the word.
                    open |= ((x & ONES) * GATHER) >> 56 << eight;
                    // Most words hold no goal, so the second gathering is skipped when no byte has
                    // bit 1 set.
                    if (x & (ONES << 1)) goal |= ((x >> 1 & ONES) * GATHER) >> 56 << eight;
                }
            } else {
                for (size_t k = 0; k < cellCount - w * 64; ++k, ++from) {
                    open |= uint64_t(kinds[*from] & 1u) << k;
                    goal |= uint64_t(kinds[*from] >> 1) << k;
                }
            }
            cells.open[w] = open;
            if (goal) {
                cells.goalWords[w / 64] |= uint64_t(1) << (w % 64);
                // goals gains one entry per word that has a goal, in rising word order, which
                // IsWalkGoal's rank depends on.
                cells.goals.push_back(goal);
            }
        }
    } catch (const std::bad_alloc&) {
        cells = WalkCells{};
        return false;
    }
    uint32_t before = 0;
    for (size_t k = 0; k < cells.goalWords.size(); ++k) {
        cells.goalsBefore[k] = before;
        // goalsBefore[k] counts the goal words marked in goalWords[0..k), the first part of the
        // rank.
        before += uint32_t(__builtin_popcountll(cells.goalWords[k]));
    }
    cells.width = grid.width;
    cells.height = grid.height;
    cells.anyGoal = !cells.goals.empty();
    return true;
}

// The walk of Search, level by level in the same order; a goal is taken as
// it is reached rather than when its level comes up, which gives the same
// steps.
bool WalkToNearestGoal(WalkCells& cells, int32_t row, int32_t column, uint32_t& steps,
                       const std::atomic<bool>* stop)
{
    if (cells.width <= 0 || cells.height <= 0 || cells.open.empty()) return false;
    if (row < 0 || column < 0 || row >= cells.height || column >= cells.width) return false;
    const size_t width = size_t(cells.width);
    const size_t start = size_t(row) * width + size_t(column);
    // A start on a goal is checked before openness, because goal cells are not open in the
    // packing.
    if (IsWalkGoal(cells, start)) {
        steps = 0;
        return true;
    }
    if (!IsOpen(cells, start)) return false;
    std::vector<size_t> frontier, next;
    try {
        next.push_back(start);
        // Clearing the bit marks the start reached; from here the packing is spent, so a second
        // walk needs a new PackWalkCells.
        MarkReached(cells, start);
        for (uint32_t distance = 0; !next.empty(); ++distance) {
            if (stop && stop->load(std::memory_order_relaxed)) return false;
            frontier.swap(next);
            next.clear();
            for (size_t cell : frontier) {
                const size_t r = cell / width;
                const size_t c = cell % width;
                const size_t around[4] = {r > 0 ? cell - width : cell, c > 0 ? cell - 1 : cell,
                                          c + 1 < width ? cell + 1 : cell,
                                          r + 1 < size_t(cells.height) ? cell + width : cell};
                for (size_t neighbour : around) {
                    // The cell itself stands for the edge: reached, and no goal.
                    if (!IsOpen(cells, neighbour)) {
                        // A closed neighbour is a wall, a reached cell or a goal; the first goal
                        // met ends the walk at the neighbour's level, distance + 1.
                        if (!IsWalkGoal(cells, neighbour)) continue;
                        steps = distance + 1;
                        return true;
                    }
                    MarkReached(cells, neighbour);
                    next.push_back(neighbour);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return false;
}

namespace {

// A two-bit value of 3 is never a step count modulo 3, so it means unreached; marks assigned 0xFF
// start every cell there.
const uint8_t UNREACHED = 3;

uint8_t MarkOf(const std::vector<uint8_t>& marks, size_t cell)
{
    return uint8_t(marks[cell / 4] >> (cell % 4 * 2) & 3u);
}

void SetMark(std::vector<uint8_t>& marks, size_t cell, uint8_t mark)
{
    const unsigned shift = unsigned(cell % 4 * 2);
    // The two bits are cleared before the OR, so a mark can be overwritten, unlike Arrivals::Set.
    marks[cell / 4] = uint8_t((marks[cell / 4] & ~(3u << shift)) | unsigned(mark) << shift);
}

bool IsGoal(const Labyrinth& labyrinth, size_t cell)
{
    return KindOfLetter(labyrinth.palette.entries[labyrinth.grid.cells[cell]].letter) == CELL_GOAL;
}

bool SameGrid(const GoalDistances& distances, const LabyrinthGrid& grid)
{
    // Identity is the cell pointer and both sizes, not the cells' contents.
    return distances.cells == grid.cells && distances.width == grid.width && distances.height == grid.height;
}

void BeginGoalDistances(GoalDistances& distances, const LabyrinthGrid& grid)
{
    distances = GoalDistances{};
    distances.cells = grid.cells;
    distances.width = grid.width;
    distances.height = grid.height;
    // An empty grid is complete at once with no marks, so NearestGoalOf answers false for it.
    if (!grid.cells || grid.width <= 0 || grid.height <= 0) {
        distances.complete = true;   // nothing to reach
        return;
    }
    try {
        distances.marks.assign((size_t(grid.width) * size_t(grid.height) + 3) / 4, 0xFF);
    } catch (const std::bad_alloc&) {
        // failed stays set until a different grid restarts the search.
        distances.failed = true;
    }
}

// From a reached cell down to a goal or a milestone, a step at a time to a
// neighbour one step nearer; false for a walk that finds no nearer cell, or
// outlasts the cells, as only a grid changed under it could. `walked` counts
// the steps taken.
bool WalkDown(const GoalDistances& d, const Labyrinth& labyrinth, size_t cell, Milestone& end, uint32_t& walked)
{
    const size_t width = size_t(d.width);
    const size_t height = size_t(d.height);
    // An unreached start has mark 3 and skips the loop, giving false.
    uint8_t mark = MarkOf(d.marks, cell);
    for (walked = 0; mark != UNREACHED; ++walked) {
        if (IsGoal(labyrinth, cell)) {
            end = Milestone{cell, walked};
            return true;
        }
        const auto milestone = d.milestones.find(cell);
        if (milestone != d.milestones.end()) {
            end = Milestone{milestone->second.goal, walked + milestone->second.steps};
            return true;
        }
        // (mark + 2) % 3 is one step fewer modulo 3: a cell 7 steps out has mark 1 and looks for
        // mark 0 (6 steps). Breadth-first neighbours differ by at most one step, so among them
        // only a one-step-nearer cell carries that mark.
        const uint8_t nearer = uint8_t((mark + 2) % 3);
        const size_t r = cell / width;
        const size_t c = cell % width;
        // The first match in the order up, left, right, down is taken, so a given cell always
        // walks the same way to the same goal.
        if (r > 0 && MarkOf(d.marks, cell - width) == nearer)
            cell -= width;
        else if (c > 0 && MarkOf(d.marks, cell - 1) == nearer)
            cell -= 1;
        else if (c + 1 < width && MarkOf(d.marks, cell + 1) == nearer)
            cell += 1;
        else if (r + 1 < height && MarkOf(d.marks, cell + width) == nearer)
            cell += width;
        else
            break;
        if (walked >= width * height) break;
        mark = nearer;
    }
    return false;
}

// Breadth-first from the frontier on; true once no cell is left to reach.
bool SpreadFromGoals(GoalDistances& d, const Labyrinth& labyrinth, size_t budget)
{
    const LabyrinthGrid& grid = labyrinth.grid;
    const size_t width = size_t(grid.width);
    while (budget > 0) {
        // A spent frontier gives way to the next level; when next is empty too, every reachable
        // cell is marked.
        if (d.visited == d.frontier.size()) {
            if (d.next.empty()) return true;
            d.frontier.swap(d.next);
            d.next.clear();
            d.visited = 0;
            d.distance += 1;
        }
        const size_t cell = d.frontier[d.visited++];
        budget -= 1;
        // Its walk down ends at the milestones before, at most that many steps away.
        Milestone end = {0, 0};
        uint32_t walked = 0;
        // For example, a cell at distance 512 stops at a milestone from distance 256 and adds its
        // whole steps; the walk is charged to the budget, capped so budget cannot wrap, and a
        // failed walk leaves no milestone.
        if (d.distance % MILESTONE_STEPS == 0 && d.distance > 0 && WalkDown(d, labyrinth, cell, end, walked)) {
            d.milestones[cell] = end;
            budget -= walked < budget ? walked : budget;
        }
        // Neighbours sit at distance + 1; that mark differs from both distance % 3 and (distance +
        // 2) % 3, so a WalkDown during the spread never takes them for nearer cells.
        const uint8_t mark = uint8_t((d.distance + 1) % 3);
        auto reach = [&](size_t neighbour) {
            // The marks double as the seen set: walls stay at 3 and are refused by IsOpen each
            // time they are met.
            if (MarkOf(d.marks, neighbour) != UNREACHED || !IsOpen(labyrinth.palette, grid, neighbour)) return;
            SetMark(d.marks, neighbour, mark);
            d.next.push_back(neighbour);
        };
        const size_t r = cell / width;
        const size_t c = cell % width;
        if (r > 0) reach(cell - width);
        if (c > 0) reach(cell - 1);
        if (c + 1 < width) reach(cell + 1);
        if (r + 1 < size_t(grid.height)) reach(cell + width);
    }
    return false;
}

}  // namespace

bool ExtendGoalDistances(GoalDistances& distances, const Labyrinth& labyrinth, size_t budget)
{
    // Another grid discards everything, milestones included, and starts over.
    if (!SameGrid(distances, labyrinth.grid)) BeginGoalDistances(distances, labyrinth.grid);
    // A failed search keeps answering false until the grid changes.
    if (distances.complete || distances.failed) return distances.complete;
    const size_t cellCount = size_t(distances.width) * size_t(distances.height);
    try {
        // Every goal first, no steps from itself.
        for (; distances.scanned < cellCount && budget > 0; ++distances.scanned, --budget) {
            if (!IsGoal(labyrinth, distances.scanned)) continue;
            SetMark(distances.marks, distances.scanned, 0);
            distances.frontier.push_back(distances.scanned);
        }
        // A budget spent here returns false with the frontiers kept for the next call.
        if (distances.scanned < cellCount || !SpreadFromGoals(distances, labyrinth, budget)) return false;
    } catch (const std::bad_alloc&) {
        distances.failed = true;
    }
    // The marks and milestones are all that is asked for from now on.
    std::vector<size_t>().swap(distances.frontier);
    std::vector<size_t>().swap(distances.next);
    distances.complete = !distances.failed;
    return distances.complete;
}

bool NearestGoalOf(const GoalDistances& distances, const Labyrinth& labyrinth, int32_t row, int32_t column,
                   RouteCell& goal, uint32_t& steps)
{
    const LabyrinthGrid& grid = labyrinth.grid;
    // Only a complete search of this very grid is read; a grid with no cells has empty marks and
    // gives false.
    if (!distances.complete || !SameGrid(distances, grid) || distances.marks.empty()) return false;
    if (row < 0 || column < 0 || row >= grid.height || column >= grid.width) return false;
    const size_t width = size_t(grid.width);
    Milestone end = {0, 0};
    uint32_t walked = 0;
    if (!WalkDown(distances, labyrinth, size_t(row) * width + size_t(column), end, walked)) return false;
    // The goal's cell index turns back into row and column by the grid width.
    goal = RouteCell{int32_t(end.goal / width), int32_t(end.goal % width)};
    steps = end.steps;
    return true;
}

bool RouteToGoal(const Labyrinth& labyrinth, int32_t row, int32_t column, uint32_t maxCells,
                 std::vector<RouteCell>& cells)
{
    cells.clear();
    Arrivals arrivals;
    size_t goal = 0;
    uint32_t steps = 0;
    // Unlike ShortestRouteToGoal, this search takes no stop flag and keeps arrivals.
    if (!Search(labyrinth, row, column, &arrivals, goal, steps, nullptr)) return false;
    // The arrivals lead from the goal back to the start; the cells wanted are
    // the walk's first ones, so the walk back skips the ones beyond them.
    const size_t width = size_t(labyrinth.grid.width);
    const uint32_t kept = steps < maxCells ? steps : maxCells;
    try {
        cells.resize(kept);
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t cell = goal;
    // k is the distance of cell from the start: the goal is at steps, and the start at 0 is never
    // stored. With steps 5 and maxCells 2, the cells 5, 4 and 3 steps out are passed over and
    // those 2 and 1 out fill slots 1 and 0; a start on a goal gives no cells and true.
    for (uint32_t k = steps; k > 0; --k) {
        if (k <= kept) cells[k - 1] = RouteCell{int32_t(cell / width), int32_t(cell % width)};
        // Each arrival is undone: FROM_ABOVE means the cell was entered from the one above it.
        switch (arrivals.Get(cell)) {
        case FROM_ABOVE: cell -= width; break;
        case FROM_LEFT: cell -= 1; break;
        case FROM_RIGHT: cell += 1; break;
        case FROM_BELOW: cell += width; break;
        }
    }
    return true;
}

uint32_t ParTimeMs(uint32_t steps, uint32_t speedLimitMs)
{
    // The small epsilon keeps a quotient that floating error puts just above a whole number from
    // gaining a tick; at 0.05 cells a tick, 7 steps take 140 ticks.
    const double ticks = std::ceil(double(steps) / CELLS_PER_TICK - 1e-9);
    // With speedLimitMs 33, 140 ticks are 4620 ms, rounded up to 5 seconds, so 5000 is returned.
    const double seconds = std::ceil(ticks * double(speedLimitMs) / 1000.0 - 1e-9);
    const double ms = seconds * 1000.0;
    return ms >= 4294967295.0 ? 4294967295u : uint32_t(ms);
}
