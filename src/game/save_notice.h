// What could not be saved, told to the player once in red: a full disk, a
// read-only folder. The game goes on either way, and the old file stays whole.
#pragma once
#include <cstdint>

#include "labyrinth/text_lines.h"

// The files the game writes; a best run's replay counts as part of its record.
enum SavedFile { SAVED_RECORD, SAVED_OPTIONS, SAVED_SETTINGS, SAVED_FILE_KINDS };

const unsigned SAVE_NOTICE_SIZE = 96;
const uint32_t SAVE_NOTICE_SHOWN_MS = 8000;   // from the first frame that shows it

struct SaveNotice {
    char text[SAVE_NOTICE_SIZE] = {};     // shown while not empty
    // A kind already told is not told again until one of its writes succeeds:
    // a full disk says so once, not at every new best.
    bool told[SAVED_FILE_KINDS] = {};
    uint32_t toldCount = 0;               // notices raised, for whoever watches the game
    const char* about = "";               // "record", "options", "settings" or "folder"
    bool shown = false;                   // drawn since it was raised: its time runs
    uint32_t shownSinceMs = 0;
};

// The outcome of one write of `file`: a failure not yet told becomes the text.
void NoteSaveResult(SaveNotice& notice, SavedFile file, WriteRefusal refusal);
// At start: a folder that takes no new files keeps nothing the game would
// write there, which is said once, for every kind at the same time.
void CheckFolderKeepsFiles(SaveNotice& notice);
// Once a frame: the text goes SAVE_NOTICE_SHOWN_MS after it was first shown.
void FollowSaveNotice(SaveNotice& notice, uint32_t nowMs);
