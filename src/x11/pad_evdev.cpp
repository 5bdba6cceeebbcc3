#include "x11/pad_evdev.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looked for once a second while there is none, and checked once a second
// while held: a pad plugged in or pulled out is noticed within 2 s.
const uint32_t SEARCH_EVERY_MS = 1000;
const unsigned MAX_NODES = 64;
const size_t NAME_SIZE = 64;
const size_t PATH_SIZE = 512;
const unsigned MAX_NOTES = 16;
const size_t NOTE_SIZE = 640;
// Reads of one poll: a node written faster than the game reads never holds a frame up.
const unsigned MAX_READS = 16;
const size_t RECORD = sizeof(input_event);

struct AxisRange {
    int32_t min = -32768;
    int32_t max = 32767;
};

struct HeldPad {
    int fd = -1;
    char path[PATH_SIZE] = {};
    ino_t inode = 0;
    bool device = false;   // a real evdev node: its ranges and state come from it
    AxisRange ranges[ABS_CNT];
    PadState state;
    unsigned char partial[RECORD] = {};   // a record not yet whole
    size_t partialBytes = 0;
    uint32_t checkedMs = 0;
};

// A node seen, remembered by name and inode so it is not opened again each second.
struct SeenNode {
    char name[NAME_SIZE];
    ino_t inode;
};

struct Search {
    bool searched = false;
    uint32_t searchedMs = 0;
    SeenNode notPads[MAX_NODES];
    unsigned notPadCount = 0;
    char unreadable[MAX_NODES][NAME_SIZE];   // told once each
    unsigned unreadableCount = 0;
    char notes[MAX_NOTES][NOTE_SIZE];
    unsigned noteCount = 0;
};

HeldPad pad;
Search search;

// "found=PATH", "lost=PATH reason=WORDS": the trace's words have no blanks,
// so those in a path or a reason become dashes.
void Note(const char* what, const char* path, const char* reason = nullptr)
{
    if (search.noteCount == MAX_NOTES) return;   // nobody reads them: the rest goes
    char* note = search.notes[search.noteCount++];
    const int head = std::snprintf(note, NOTE_SIZE, "%s=", what);
    std::snprintf(note + head, NOTE_SIZE - size_t(head), "%s%s%s", path, reason ? " reason=" : "", reason ? reason : "");
    const size_t reasonAt = std::strlen(note) - (reason ? std::strlen(reason) : 0);
    const size_t pathEnd = size_t(head) + std::strlen(path);
    for (size_t k = size_t(head); note[k] != '\0'; ++k) {
        const bool inWord = k < pathEnd || k >= reasonAt;
        if (inWord && (note[k] == ' ' || note[k] == '\t' || note[k] == '\n')) note[k] = '-';
    }
}

const char* InputFolder()
{
    const char* folder = std::getenv("QUORVEL_INPUT_DIR");
    return folder && *folder ? folder : "/dev/input";
}

bool TestBit(const unsigned long* bits, unsigned bit)
{
    const unsigned perLong = 8 * sizeof(unsigned long);
    return (bits[bit / perLong] >> (bit % perLong) & 1ul) != 0;
}

bool IsGamePad(int fd)
{
    unsigned long keys[KEY_CNT / (8 * sizeof(unsigned long)) + 1] = {};
    unsigned long axes[ABS_CNT / (8 * sizeof(unsigned long)) + 1] = {};
    return ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) >= 0 && ioctl(fd, EVIOCGBIT(EV_ABS, sizeof axes), axes) >= 0 &&
           TestBit(keys, BTN_SOUTH) && TestBit(axes, ABS_X) && TestBit(axes, ABS_Y);
}

int ButtonOfCode(unsigned code)
{
    switch (code) {
    case BTN_SOUTH: return PAD_SOUTH;
    case BTN_EAST: return PAD_EAST;
    case BTN_NORTH: return PAD_NORTH;
    case BTN_WEST: return PAD_WEST;
    case BTN_TL: return PAD_LEFT_SHOULDER;
    case BTN_TR: return PAD_RIGHT_SHOULDER;
    case BTN_SELECT: return PAD_BACK;
    case BTN_START: return PAD_START;
    case BTN_THUMBL: return PAD_LEFT_STICK;
    case BTN_THUMBR: return PAD_RIGHT_STICK;
    case BTN_DPAD_UP: return PAD_DPAD_UP;
    case BTN_DPAD_DOWN: return PAD_DPAD_DOWN;
    case BTN_DPAD_LEFT: return PAD_DPAD_LEFT;
    case BTN_DPAD_RIGHT: return PAD_DPAD_RIGHT;
    default: return -1;
    }
}

void SetButton(PadState& state, int button, bool down)
{
    const uint32_t bit = 1u << button;
    if (down && !(state.buttons & bit)) state.tapped |= bit;
    state.buttons = down ? state.buttons | bit : state.buttons & ~bit;
}

// XInput's stick range from the node's own; up is negative in evdev, positive in XInput.
int16_t Stick(int32_t value, const AxisRange& range, bool upward)
{
    if (range.max <= range.min) return 0;
    const double centre = (double(range.max) + range.min) / 2.0;
    double v = (value - centre) / ((double(range.max) - range.min) / 2.0) * 32767.0;
    if (upward) v = -v;
    return int16_t(std::lround(std::max(-32768.0, std::min(32767.0, v))));
}

uint8_t Trigger(int32_t value, const AxisRange& range)
{
    if (range.max <= range.min) return 0;
    const double v = (double(value) - range.min) * 255.0 / (double(range.max) - range.min);
    return uint8_t(std::lround(std::max(0.0, std::min(255.0, v))));
}

// A hat is -1, 0 or 1 whatever its range.
void SetHat(PadState& state, int32_t value, int negative, int positive)
{
    SetButton(state, negative, value < 0);
    SetButton(state, positive, value > 0);
}

void ApplyAxis(unsigned code, int32_t value)
{
    PadState& s = pad.state;
    const AxisRange& range = pad.ranges[code < ABS_CNT ? code : 0];
    switch (code) {
    case ABS_X: s.leftX = Stick(value, range, false); break;
    case ABS_Y: s.leftY = Stick(value, range, true); break;
    case ABS_RX: s.rightX = Stick(value, range, false); break;
    case ABS_RY: s.rightY = Stick(value, range, true); break;
    case ABS_Z:
    case ABS_HAT2Y: s.leftTrigger = Trigger(value, range); break;
    case ABS_RZ:
    case ABS_HAT2X: s.rightTrigger = Trigger(value, range); break;
    case ABS_HAT0X: SetHat(s, value, PAD_DPAD_LEFT, PAD_DPAD_RIGHT); break;
    case ABS_HAT0Y: SetHat(s, value, PAD_DPAD_UP, PAD_DPAD_DOWN); break;
    default: break;
    }
}

void ApplyKey(unsigned code, int32_t value)
{
    // Pads without analogue triggers press them as buttons.
    if (code == BTN_TL2) pad.state.leftTrigger = value ? 255 : 0;
    if (code == BTN_TR2) pad.state.rightTrigger = value ? 255 : 0;
    const int button = ButtonOfCode(code);
    if (button >= 0) SetButton(pad.state, button, value != 0);   // 2 is the key's auto-repeat
}

const unsigned AXES[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y, ABS_HAT2X, ABS_HAT2Y};

// What a real node holds now: at its opening, and after the kernel dropped
// events it had no room for.
void ReadDeviceState()
{
    const PadState before = pad.state;
    pad.state = PadState{};
    unsigned long keys[KEY_CNT / (8 * sizeof(unsigned long)) + 1] = {};
    if (ioctl(pad.fd, EVIOCGKEY(sizeof keys), keys) >= 0) {
        for (unsigned code = BTN_SOUTH; code < KEY_CNT; ++code)
            if (TestBit(keys, code)) ApplyKey(code, 1);
    }
    for (unsigned axis : AXES) {
        input_absinfo info = {};
        if (ioctl(pad.fd, EVIOCGABS(axis), &info) >= 0) ApplyAxis(axis, info.value);
    }
    pad.state.tapped = before.tapped | (pad.state.buttons & ~before.buttons);
}

// The standard pad's ranges, or the device's own.
void TakeRanges()
{
    for (AxisRange& range : pad.ranges) range = AxisRange{};
    pad.ranges[ABS_Z] = pad.ranges[ABS_RZ] = pad.ranges[ABS_HAT2X] = pad.ranges[ABS_HAT2Y] = AxisRange{0, 255};
    if (!pad.device) return;
    for (unsigned axis : AXES) {
        input_absinfo info = {};
        if (ioctl(pad.fd, EVIOCGABS(axis), &info) >= 0) pad.ranges[axis] = AxisRange{info.minimum, info.maximum};
    }
}

void Adopt(int fd, const char* path, const struct stat& status)
{
    pad = HeldPad{};
    pad.fd = fd;
    std::snprintf(pad.path, sizeof pad.path, "%s", path);
    pad.inode = status.st_ino;
    pad.device = S_ISCHR(status.st_mode);
    TakeRanges();
    if (pad.device) ReadDeviceState();
    Note("found", path);
}

void LetGo(const char* reason)
{
    if (pad.fd < 0) return;
    close(pad.fd);
    Note("lost", pad.path, reason);
    pad = HeldPad{};
}

bool Remembered(const char* name, ino_t inode)
{
    for (unsigned k = 0; k < search.notPadCount; ++k)
        if (search.notPads[k].inode == inode && std::strcmp(search.notPads[k].name, name) == 0) return true;
    return false;
}

void RememberNotAPad(const char* name, ino_t inode)
{
    if (search.notPadCount == MAX_NODES) return;   // looked at again next time
    SeenNode& node = search.notPads[search.notPadCount++];
    std::snprintf(node.name, sizeof node.name, "%s", name);
    node.inode = inode;
}

// Said once a node: a system full of nodes a player may not read would fill the trace.
void NoteUnreadable(const char* name, const char* path, int error)
{
    for (unsigned k = 0; k < search.unreadableCount; ++k)
        if (std::strcmp(search.unreadable[k], name) == 0) return;
    if (search.unreadableCount < MAX_NODES)
        std::snprintf(search.unreadable[search.unreadableCount++], NAME_SIZE, "%s", name);
    Note("unreadable", path, std::strerror(error));
}

bool TryNode(const char* folder, const char* name)
{
    char path[PATH_SIZE];
    if (std::snprintf(path, sizeof path, "%s/%s", folder, name) >= int(sizeof path)) return false;
    struct stat status;
    if (stat(path, &status) == 0 && Remembered(name, status.st_ino)) return false;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        NoteUnreadable(name, path, errno);
        return false;
    }
    const bool stated = fstat(fd, &status) == 0;
    const bool standIn = stated && (S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode));
    if (stated && (standIn || (S_ISCHR(status.st_mode) && IsGamePad(fd)))) {
        Adopt(fd, path, status);
        return true;
    }
    close(fd);
    if (stated) RememberNotAPad(name, status.st_ino);
    return false;
}

// event2 before event10.
bool NodeOrder(const char* a, const char* b)
{
    const size_t la = std::strlen(a), lb = std::strlen(b);
    return la != lb ? la < lb : std::strcmp(a, b) < 0;
}

void SearchFolder()
{
    const char* folder = InputFolder();
    DIR* dir = opendir(folder);
    if (!dir) return;
    static char names[MAX_NODES][NAME_SIZE];
    const char* order[MAX_NODES];
    unsigned count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "event", 5) != 0 || std::strlen(entry->d_name) >= NAME_SIZE) continue;
        if (count == MAX_NODES) break;
        std::snprintf(names[count], NAME_SIZE, "%s", entry->d_name);
        order[count] = names[count];
        ++count;
    }
    closedir(dir);
    std::sort(order, order + count, NodeOrder);
    for (unsigned k = 0; k < count; ++k)
        if (TryNode(folder, order[k])) return;
}

void Apply(const input_event& event)
{
    if (event.type == EV_KEY) ApplyKey(event.code, event.value);
    if (event.type == EV_ABS) ApplyAxis(event.code, event.value);
    if (event.type == EV_SYN && event.code == SYN_DROPPED && pad.device) ReadDeviceState();
}

// Everything the node has now, without waiting. A file or a FIFO at its end
// has nothing more yet; a device that is gone fails.
void ReadEvents()
{
    for (unsigned reads = 0; reads < MAX_READS && pad.fd >= 0; ++reads) {
        unsigned char buffer[64 * RECORD];
        std::memcpy(buffer, pad.partial, pad.partialBytes);
        const ssize_t got = read(pad.fd, buffer + pad.partialBytes, sizeof buffer - pad.partialBytes);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got < 0) {
            LetGo(std::strerror(errno));
            return;
        }
        if (got == 0) return;
        const size_t total = pad.partialBytes + size_t(got);
        const size_t whole = total / RECORD * RECORD;
        for (size_t at = 0; at < whole; at += RECORD) {
            input_event event;
            std::memcpy(&event, buffer + at, RECORD);
            Apply(event);
        }
        pad.partialBytes = total - whole;
        std::memcpy(pad.partial, buffer + whole, pad.partialBytes);
    }
}

// A node taken away (its file gone, or another in its place) is a pad pulled out.
void CheckStillThere(uint32_t nowMs)
{
    if (nowMs - pad.checkedMs < SEARCH_EVERY_MS) return;
    pad.checkedMs = nowMs;
    struct stat status;
    if (stat(pad.path, &status) != 0 || status.st_ino != pad.inode) LetGo(nullptr);
}

}  // namespace

bool PollEvdevPad(uint32_t nowMs, PadState& out)
{
    if (pad.fd < 0 && (!search.searched || nowMs - search.searchedMs >= SEARCH_EVERY_MS)) {
        search.searched = true;
        search.searchedMs = nowMs;
        SearchFolder();
        pad.checkedMs = nowMs;
    }
    const bool held = pad.fd >= 0;
    if (pad.fd >= 0) ReadEvents();
    if (pad.fd >= 0) CheckStillThere(nowMs);
    if (held && pad.fd < 0) search.searchedMs = nowMs;   // the next search a second after the loss
    out = pad.fd >= 0 ? pad.state : PadState{};
    out.connected = pad.fd >= 0;
    pad.state.tapped = 0;
    return out.connected;
}

bool TakeEvdevNote(char* text, size_t size)
{
    if (search.noteCount == 0) return false;
    std::snprintf(text, size, "%s", search.notes[0]);
    search.noteCount -= 1;
    for (unsigned k = 0; k < search.noteCount; ++k) std::memcpy(search.notes[k], search.notes[k + 1], NOTE_SIZE);
    return true;
}

void CloseEvdevPad()
{
    if (pad.fd >= 0) close(pad.fd);
    pad = HeldPad{};
    search = Search{};
}
