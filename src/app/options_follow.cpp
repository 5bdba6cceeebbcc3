/*
 * Each frame, the options are compared with what was last applied. The view shape and swap
 * interval are refitted only when they changed, the text height every time. Once off the options
 * and keys pages, KeepOptions compares with asRead and its result goes to the save notice.
 */
#include "app/options_follow.h"

#include "game/save_notice.h"
#include "platform/platform.h"
#include "render/gl_window.h"
#include "render/overlay.h"

void FollowOptions(OptionsFollow& follow, Game& game, const char* optionsFile)
{
    const Options& options = game.options;
    Options& applied = follow.applied;
    if (options.fieldOfView != applied.fieldOfView || options.keepAspect != applied.keepAspect)
        SetViewShape(double(options.fieldOfView), options.keepAspect);
    // The swap interval follows vsync only when the driver granted swap control at start-up.
    if (options.vsync != applied.vsync && follow.swapControl) SetSwapInterval(options.vsync ? 1 : 0);
    FitTextHeight(TextPixelHeight(options.textSize, glWindow.projectionHeight));
    applied = options;
    const bool onOptionPages = game.flow.screen == SCREEN_OPTIONS || game.flow.screen == SCREEN_KEYS;
    if (!onOptionPages) NoteSaveResult(game.saveNotice, SAVED_OPTIONS, KeepOptions(options, follow.asRead, optionsFile));
}
