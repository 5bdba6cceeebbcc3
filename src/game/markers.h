// Markers a player leaves on the cells walked, as breadcrumbs: dropped and
// taken away by a tick's input, so a replay, a resumed run and the ghost put
// them where the run did.
#pragma once
#include <cstdint>
#include <vector>

const uint32_t MAX_MARKERS = 256;   // a run's; a further one is not dropped

struct MarkerCell {
    int32_t row;
    int32_t column;
};

// A marker on the cell, or the cell's marker taken away.
void ToggleMarker(std::vector<MarkerCell>& markers, int32_t row, int32_t column);
