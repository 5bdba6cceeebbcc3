// The font without a window system, for native builds: the display lists are
// reserved and recorded as on the real platforms, only no glyph is drawn.
#include "render/overlay.h"

unsigned DrawFontGlyphs(const char*, int32_t, unsigned, GlyphMetrics*)
{
    return 0;
}
