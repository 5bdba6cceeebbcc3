/*
 * Turns each write's outcome into at most one red notice per kind: a success clears that kind's
 * told flag, and only its first failure after that raises text. The folder check marks every kind
 * told at once. FollowSaveNotice starts the notice's time on the first frame that shows it and
 * clears the text later.
 */
#include "game/save_notice.h"

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

// Indexed by SavedFile, so the order must match the enum.
static const char* const SAVED_FILE_NAMES[SAVED_FILE_KINDS] = {"record", "options", "settings"};

static void Tell(SaveNotice& notice, const char* about, const char* what, WriteRefusal refusal)
{
    std::snprintf(notice.text, sizeof notice.text, "%s: %s", what, WriteRefusalText(refusal));
    notice.about = about;
    notice.toldCount += 1;
    notice.shown = false;
}

void NoteSaveResult(SaveNotice& notice, SavedFile file, WriteRefusal refusal)
{
    if (file >= SAVED_FILE_KINDS) return;
    if (refusal == WriteRefusal::NONE) {
        notice.told[file] = false;
        return;
    }
    if (notice.told[file]) return;
    notice.told[file] = true;
    char what[32];
    std::snprintf(what, sizeof what, "Could not save the %s", SAVED_FILE_NAMES[file]);
    Tell(notice, SAVED_FILE_NAMES[file], what, refusal);
}

void CheckFolderKeepsFiles(SaveNotice& notice)
{
    // Cleared first so the refusal reflects only what the check itself sets.
    errno = 0;
    if (PlatformCanWriteHere()) return;
    for (bool& told : notice.told) told = true;
    Tell(notice, "folder", "Records cannot be kept here", WriteRefusalOfError(errno));
}

void FollowSaveNotice(SaveNotice& notice, uint32_t nowMs)
{
    if (notice.text[0] == '\0') return;
    if (!notice.shown) {
        notice.shown = true;
        notice.shownSinceMs = nowMs;
    } else if (nowMs - notice.shownSinceMs >= SAVE_NOTICE_SHOWN_MS) {
        notice.text[0] = '\0';
    }
}
