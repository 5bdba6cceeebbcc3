/*
 * Reads each list picture's title and author when asked, caching the text per row together with
 * the hash of the file it came from. ListRowName shows that text only while the records hold the
 * same hash for the row. Once the records forget their hashes, every row falls back to its file
 * name until ReadListTitles reads it again.
 */
#include "game/list_titles.h"

#include <cstdio>
#include <new>

#include "game/labyrinth_source.h"

void TitleText(const LabyrinthMeta& meta, const char* name, char* text, size_t size)
{
    if (size == 0) return;
    text[0] = '\0';
    // A picture naming neither title nor author leaves the text empty, so the row shows its file
    // name.
    if (meta.title[0] == '\0' && meta.author[0] == '\0') return;
    const char* title = meta.title[0] != '\0' ? meta.title : name;
    if (meta.author[0] == '\0')
        std::snprintf(text, size, "%s", title);
    else
        std::snprintf(text, size, "%s, by %s", title, meta.author);
}

static bool Known(const ListTitles& titles, const Records& records, uint32_t k)
{
    // Both sides must agree: text read from an older file, or a row the records no longer hash,
    // counts as unknown.
    return k < titles.rows.size() && records.hashed[k] && titles.rows[k].read &&
           titles.rows[k].hash == records.labyrinthHashes[k];
}

void ReadListTitles(ListTitles& titles, Records& records, const LabyrinthList& list, const Settings& settings,
                    uint32_t first, uint32_t count)
{
    for (uint32_t k = first; k < list.count && k < MAX_LABYRINTHS && k - first < count; ++k) {
        if (Known(titles, records, k)) continue;
        if (k >= titles.rows.size()) {
            try {
                titles.rows.resize(k + 1);
            } catch (const std::bad_alloc&) {
                return;   // the rows keep their file names
            }
        }
        LabyrinthMeta meta;
        uint64_t hash = 0;
        ListTitle& row = titles.rows[k];
        row = ListTitle{};
        row.read = true;   // an unreadable file is not tried again every frame: its hash stays 0
        if (!ReadPictureMeta(list.paths[k], meta, hash)) {
            NoteLabyrinthHash(records, k, 0);
            continue;
        }
        row.hash = hash;
        TitleText(meta, ListedName(list, settings, k), row.text, sizeof row.text);
        NoteLabyrinthHash(records, k, hash);
    }
}

const char* ListRowName(const ListTitles& titles, const Records& records, const LabyrinthList& list,
                        const Settings& settings, uint32_t index)
{
    // An empty text means the picture named nothing, so the file name is shown instead.
    if (Known(titles, records, index) && titles.rows[index].text[0] != '\0') return titles.rows[index].text;
    return ListedName(list, settings, index);
}
