// The bitmap font and everything drawn over the scene: menus, list, solved screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/game_state.h"
#include "render/gl_window.h"

// A font of the face at `height` (negative: the characters' own height in
// pixels) into the next of the window's MAX_FONTS slots; once every slot is
// taken, the font is dropped.
void BuildFont(const char* faceName, int32_t height);

// Some GL drivers drop the raster move of a glyph recorded with an empty
// bitmap, so every space vanished from the texts: the lists of blank glyphs
// are recorded again as a move by their advance width alone. Every glyph's
// advance is kept with its font, to measure texts by.
void RecordBlankGlyphs(unsigned listBase, const GlyphMetrics* metrics, unsigned count);
// How wide `text` (UTF-8) is drawn in font 0, in pixels.
float TextWidthPixels(const char* text);
void DeleteFont(unsigned index);
// Builds the overlay's font again at `pixels` high, when it is not already.
void FitTextHeight(int32_t pixels);
// Texts are UTF-8; the font draws Latin-1, any other character as one "?".
void PrintText(unsigned fontIndex, const char* format, ...);
// The glyph codes of UTF-8 `text`, NUL-ended, cut to fit `size`; their count.
size_t TextToLatin1(const char* text, char* out, size_t size);
void DrawOverlay(const Game& game);
// The row of the page shown (the main menu, the list, the options, the key
// page) under client pixel (x, y) from the top left, laid out as DrawOverlay
// lays it out in the client area GL was last fitted to; -1 for none.
int32_t PageRowAt(const Game& game, int32_t x, int32_t y);
