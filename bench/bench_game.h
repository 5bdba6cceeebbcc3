// The game's own rows: start-up, choosing a labyrinth, the menu frame.
#pragma once

void BenchGame(bool quick, int rounds);
// --peak-child FOLDER: start-up in FOLDER, then its first labyrinth started;
// prints how many bytes the peak memory rose by the start. With
// `searchesAlone` (--search-peak-child) the labyrinth is loaded first and
// only the par's search and the walked map are measured. The exit code.
int PeakChild(const char* folder, bool searchesAlone);
