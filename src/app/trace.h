// The trace a player can attach to a bug report (and the e2e tests read):
// one line per event, the event's name then key=value words. A trace that
// cannot be opened or written is dropped; the game never waits on it.
#pragma once

struct Game;

// Null or a file that cannot be made: no trace.
void OpenTraceFile(const char* path);
void CloseTraceFile();
bool TraceOpen();
// One line, printf-style, without its line end; flushed at once, so a crash
// keeps every line before it.
void Trace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// What the trace tells of the game, each only while a trace is open:
// a tick's number, the run's time, the player's place and heading;
void TraceTick(const Game& game);
// A run resumed at the start: where it stands and its time.
void TraceResume(const Game& game);
// The first picture swapped, this many milliseconds after the game began to start.
void TraceFirstFrame(long long ms);
// The window gaining or losing the focus, and the window system ending the session.
void TraceWindowActive(bool active);
void TraceSessionEnding();
// what changed since the last call: a start (with its par, which is waited
// for), a reload, a new screen (the solved screen with its time and best);
void TraceEvents(Game& game);
// once a second, the frames drawn in it.
void TraceFrameRate();
