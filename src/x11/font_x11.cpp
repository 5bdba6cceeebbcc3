// The bitmap font: the X server draws each glyph of a bold font into one GL
// display list.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/gl_api.h"
#include "render/overlay.h"

#include <GL/glx.h>

#include "x11/x11_local.h"

// Bold sans faces, the nearest X has to the Windows face first, with the
// pixel size left open; "fixed" is on every X server.
static const char* const FONT_PATTERNS[] = {
    "-*-helvetica-bold-r-normal--%s-*-*-*-p-*-iso8859-1",
    "-*-liberation sans-bold-r-normal--%s-*-*-*-p-*-iso8859-1",
    "-*-dejavu sans-bold-r-normal--%s-*-*-*-p-*-iso8859-1",
    "-*-*-bold-r-normal-sans-%s-*-*-*-p-*-iso8859-1",
};

// The pixel size, the seventh field of an X font name; 0 for a scalable face.
static int PixelSizeOf(const char* name)
{
    int dashes = 0;
    for (const char* c = name; *c; ++c) {
        if (*c == '-' && ++dashes == 7) return std::atoi(c + 1);
    }
    return -1;
}

// The face at the very size when the server has it or can scale one to it,
// else the size of that face nearest to it.
static XFontStruct* LoadFace(Display* display, const char* pattern, int pixels)
{
    char size[16], name[160];
    std::snprintf(size, sizeof size, "%d", pixels);
    std::snprintf(name, sizeof name, pattern, size);
    if (XFontStruct* font = XLoadQueryFont(display, name)) return font;

    std::snprintf(name, sizeof name, pattern, "*");
    int count = 0;
    char** names = XListFonts(display, name, 1000, &count);
    const char* nearest = nullptr;
    int nearestDistance = 0;
    for (int k = 0; k < count; ++k) {
        const int found = PixelSizeOf(names[k]);
        if (found <= 0) continue;
        const int distance = std::abs(found - pixels);
        if (!nearest || distance < nearestDistance) {
            nearest = names[k];
            nearestDistance = distance;
        }
    }
    XFontStruct* font = nearest ? XLoadQueryFont(display, nearest) : nullptr;
    if (names) XFreeFontNames(names);
    return font;
}

XFontStruct* LoadFont(Display* display, int pixels)
{
    for (const char* pattern : FONT_PATTERNS) {
        if (XFontStruct* font = LoadFace(display, pattern, pixels)) return font;
    }
    return XLoadQueryFont(display, "fixed");
}

// A glyph's own measures; null for a code the font lacks.
static const XCharStruct* GlyphOf(const XFontStruct* font, unsigned code)
{
    if (!font->per_char || font->min_byte1 != 0 || font->max_byte1 != 0) return &font->max_bounds;
    if (code < font->min_char_or_byte2 || code > font->max_char_or_byte2) return nullptr;
    return &font->per_char[code - font->min_char_or_byte2];
}

static bool HasInk(const XCharStruct* glyph)
{
    return glyph && glyph->lbearing < glyph->rbearing && glyph->ascent + glyph->descent > 0;
}

// A glyph with no ink (a space, or a code the font lacks) is blank.
static unsigned MeasureGlyphs(const XFontStruct* font, GlyphMetrics* metrics)
{
    for (unsigned k = 0; k < FONT_GLYPHS; ++k) {
        const XCharStruct* glyph = GlyphOf(font, FIRST_GLYPH + k);
        metrics[k].blank = !HasInk(glyph);
        metrics[k].advanceX = glyph ? float(glyph->width) : 0.0f;
    }
    return FONT_GLYPHS;
}

// The server draws every glyph with ink side by side into one bitmap, read
// back at once. glXUseXFont reads each glyph back on its own, a round trip
// apiece: at 224 glyphs, a tenth of the wait for the first picture. Each
// glyph's list is the same glBitmap: its ink, bottom row first, placed by its
// bearings and moving the pen by its width. Blank glyphs get theirs from
// RecordBlankGlyphs. False where the strip would not fit a pixmap.
bool DrawGlyphsAtOnce(Display* display, const XFontStruct* font, unsigned listBase)
{
    const int ascent = font->max_bounds.ascent, height = font->max_bounds.ascent + font->max_bounds.descent;
    long width = 0;
    for (unsigned k = 0; k < FONT_GLYPHS; ++k) {
        const XCharStruct* glyph = GlyphOf(font, FIRST_GLYPH + k);
        if (HasInk(glyph)) width += glyph->rbearing - glyph->lbearing + 1;
    }
    if (width <= 0 || width > 32767 || height <= 0 || height > 32767) return false;
    const Pixmap strip = XCreatePixmap(display, DefaultRootWindow(display), unsigned(width), unsigned(height), 1);
    XGCValues values = {};
    values.font = font->fid;
    values.foreground = 0;
    const GC gc = XCreateGC(display, strip, GCFont | GCForeground, &values);
    XFillRectangle(display, strip, gc, 0, 0, unsigned(width), unsigned(height));
    XSetForeground(display, gc, 1);
    int x = 0;
    for (unsigned k = 0; k < FONT_GLYPHS; ++k) {
        const XCharStruct* glyph = GlyphOf(font, FIRST_GLYPH + k);
        if (!HasInk(glyph)) continue;
        const char code = char(FIRST_GLYPH + k);
        XDrawString(display, strip, gc, x - glyph->lbearing, ascent, &code, 1);
        x += glyph->rbearing - glyph->lbearing + 1;
    }
    XImage* image = XGetImage(display, strip, 0, 0, unsigned(width), unsigned(height), 1, XYPixmap);
    XFreeGC(display, gc);
    XFreePixmap(display, strip);
    if (!image) return false;

    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<GLubyte> bits;
    x = 0;
    for (unsigned k = 0; k < FONT_GLYPHS; ++k) {
        const XCharStruct* glyph = GlyphOf(font, FIRST_GLYPH + k);
        if (!HasInk(glyph)) continue;
        const int w = glyph->rbearing - glyph->lbearing, h = glyph->ascent + glyph->descent;
        const int rowBytes = (w + 7) / 8;
        bits.assign(size_t(rowBytes) * size_t(h), 0);
        for (int row = 0; row < h; ++row) {
            const int y = ascent + glyph->descent - 1 - row;
            if (y < 0 || y >= height) continue;   // ink beyond the font's own bounds
            for (int column = 0; column < w; ++column)
                if (XGetPixel(image, x + column, y)) bits[size_t(row * rowBytes + column / 8)] |= GLubyte(0x80 >> (column % 8));
        }
        glNewList(GLuint(listBase + k), GL_COMPILE);
        // One row lower than the bearings say, as glXUseXFont has always placed them.
        glBitmap(w, h, float(-glyph->lbearing), float(glyph->descent - 1), float(glyph->width), 0.0f, bits.data());
        glEndList();
        x += w + 1;
    }
    glPopClientAttrib();
    XDestroyImage(image);
    return true;
}

// The height is Windows' own: negative for the characters' height in pixels.
unsigned DrawFontGlyphs(const char*, int32_t height, unsigned listBase, GlyphMetrics* metrics)
{
    Display* display = GameDisplay();
    XFontStruct* font = display ? LoadFont(display, height < 0 ? -height : height) : nullptr;
    if (!font) return 0;   // the lists stay empty: texts draw nothing
    if (!DrawGlyphsAtOnce(display, font, listBase))
        glXUseXFont(font->fid, int(FIRST_GLYPH), int(FONT_GLYPHS), int(listBase));
    const unsigned measured = MeasureGlyphs(font, metrics);
    // The lists keep the glyphs; the server's font is no longer needed.
    XFreeFont(display, font);
    return measured;
}
