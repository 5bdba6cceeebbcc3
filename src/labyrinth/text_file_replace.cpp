// Apart from the line reader, so programs that only read text files (the
// tool) need no platform to link.
#include <cerrno>
#include <cstdio>

#include "labyrinth/text_lines.h"
#include "platform/platform.h"

WriteRefusal WriteRefusalOfError(int error)
{
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return WriteRefusal::DISK_FULL;
    case EROFS: return WriteRefusal::READ_ONLY;
    case EACCES:
    case EPERM: return WriteRefusal::NOT_ALLOWED;
    case ENOENT:
    case ENOTDIR: return WriteRefusal::FOLDER_MISSING;
    default: return WriteRefusal::OTHER;
    }
}

const char* WriteRefusalText(WriteRefusal refusal)
{
    switch (refusal) {
    case WriteRefusal::NONE: return "saved";
    case WriteRefusal::DISK_FULL: return "the disk is full";
    case WriteRefusal::READ_ONLY: return "the folder is read-only";
    case WriteRefusal::NOT_ALLOWED: return "the folder may not be written";
    case WriteRefusal::FOLDER_MISSING: return "the folder is gone";
    case WriteRefusal::OTHER: break;
    }
    return "the system refused to write it";
}

// The steps in the order a power cut needs: every byte on the disk before
// the new name points at them, and the name itself on the disk after.
WriteRefusal ReplaceTextFile(const char* path, TextFileWriter writeBody, const void* context)
{
    char tempPath[512];
    if (!path || std::snprintf(tempPath, sizeof tempPath, "%s.tmp", path) >= int(sizeof tempPath))
        return WriteRefusal::OTHER;
    errno = 0;
    FILE* file = PlatformOpenFile(tempPath, "wb");
    if (!file) return WriteRefusalOfError(errno);
    errno = 0;   // what the open may have left is no reason for what follows
    bool complete = writeBody(file, context) && PlatformSyncFile(file);
    int error = errno;
    if (std::fclose(file) != 0 && complete) {
        complete = false;
        error = errno;
    }
    if (complete && PlatformReplaceFile(tempPath, path)) {
        // The new file is whole either way; a folder that cannot be flushed
        // only leaves the rename to the system's own time.
        PlatformSyncFolderOf(path);
        return WriteRefusal::NONE;
    }
    if (complete) error = errno;
    PlatformRemoveFile(tempPath);
    // A body that failed without a word from the system (errno 0) is no full disk.
    return WriteRefusalOfError(error);
}
