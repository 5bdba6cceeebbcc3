/*
 * Toggles a marker: a matching cell is erased, else the cell is appended unless MAX_MARKERS are
 * already held.
 */
#include "game/markers.h"

#include <cstddef>

void ToggleMarker(std::vector<MarkerCell>& markers, int32_t row, int32_t column)
{
    for (size_t k = 0; k < markers.size(); ++k) {
        if (markers[k].row == row && markers[k].column == column) {
            markers.erase(markers.begin() + std::ptrdiff_t(k));
            return;
        }
    }
    if (markers.size() < MAX_MARKERS) markers.push_back({row, column});
}
