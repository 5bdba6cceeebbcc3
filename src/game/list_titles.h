// The list's rows named as their pictures name themselves: the title (the
// file name without one) and the author. Read with a row's hash, once the
// row is shown, so a folder of large pictures costs nothing at start-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/records.h"
#include "game/settings.h"
#include "labyrinth/labyrinth.h"

struct ListTitle {
    bool read = false;
    uint64_t hash = 0;            // of the file the text was read from; 0 when it could not be
    char text[2 * META_TEXT_SIZE + 8] = {};   // "" when the picture names nothing
};
struct ListTitles {
    std::vector<ListTitle> rows;  // grows to the rows shown
};

// Reads the rows first .. first + count - 1 whose text is not known for the
// hash their file has now, noting each file's hash in the records on the way.
void ReadListTitles(ListTitles& titles, Records& records, const LabyrinthList& list, const Settings& settings,
                    uint32_t first, uint32_t count);
// Row `index` as the list shows it: "Castle Keep, by Ann", or its name.
const char* ListRowName(const ListTitles& titles, const Records& records, const LabyrinthList& list,
                        const Settings& settings, uint32_t index);
// "Castle Keep, by Ann" from what a picture says, with `name` standing in for
// a title it lacks; "" when it says neither.
void TitleText(const LabyrinthMeta& meta, const char* name, char* text, size_t size);
