#include "app/closing_notice.h"

#include "app/trace.h"
#include "platform/platform.h"
#include "render/gl_window.h"
#include "render/scene.h"

// The loop has ended, so no message is taken meanwhile: a few seconds is
// well within what a window system waits before it calls a window hung.
void ShowNoticeBeforeClosing(const Game& game)
{
    Trace("notice about=%s", game.saveNotice.about);
    const unsigned FRAME_MS = 50;
    for (unsigned shown = 0; shown < CLOSING_NOTICE_MS; shown += FRAME_MS) {
        DrawFrame(game);
        SwapGlBuffers();
        PlatformSleepMs(FRAME_MS);
    }
}
