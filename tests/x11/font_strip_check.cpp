// The glyphs the game makes all at once must draw exactly as glXUseXFont's,
// pixel for pixel and pen move for pen move, at every size the text takes.
// Needs an X server with GL (the test command runs it under xvfb-run).
#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "x11/x11_local.h"

static Display* display;

// Provides the display for the linked game code that asks for it; here it returns the connection
// opened in main.
Display* GameDisplay()
{
    return display;
}

namespace {

// Width and height in pixels of both the window and the area read back.
const int SIDE = 160;

struct Drawn {
    std::vector<unsigned char> pixels;
    GLfloat pen[4];
};

// Draws one display list at a fixed raster position on a cleared buffer. It returns every pixel
// and the raster position afterwards, which the glyph lists move by the glyph's pen advance.
Drawn DrawGlyph(unsigned list)
{
    Drawn drawn;
    glClear(GL_COLOR_BUFFER_BIT);
    glRasterPos2i(40, 60);
    glCallList(list);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, drawn.pen);
    drawn.pixels.resize(SIDE * SIDE * 4);
    glReadPixels(0, 0, SIDE, SIDE, GL_RGBA, GL_UNSIGNED_BYTE, drawn.pixels.data());
    return drawn;
}

}  // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display) return 2;
    // Reads come from the back buffer, which is never swapped, so each glyph's pixels stay in
    // place for glReadPixels.
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) return 2;
    XSetWindowAttributes windowAttributes = {};
    windowAttributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual->visual, AllocNone);
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, SIDE, SIDE, 0, visual->depth,
                                        InputOutput, visual->visual, CWColormap, &windowAttributes);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (!context || !glXMakeCurrent(display, window, context)) return 2;
    glMatrixMode(GL_PROJECTION);
    // One unit per pixel with the origin at the bottom left, so raster position (40, 60) is an
    // exact pixel spot.
    glOrtho(0, SIDE, 0, SIDE, -1, 1);
    glReadBuffer(GL_BACK);
    int checked = 0, differing = 0;
    for (int pixels : {9, 12, 14, 17, 20, 26, 33, 48}) {
        XFontStruct* font = LoadFont(display, pixels);
        if (!font) continue;
        const unsigned theirs = glGenLists(FONT_GLYPHS), ours = glGenLists(FONT_GLYPHS);
        glXUseXFont(font->fid, int(FIRST_GLYPH), int(FONT_GLYPHS), int(theirs));
        if (!DrawGlyphsAtOnce(display, font, ours)) {
            std::printf("size %d: no strip made\n", pixels);
            return 1;
        }
        for (unsigned k = 0; k < FONT_GLYPHS; ++k) {
            const Drawn a = DrawGlyph(theirs + k), b = DrawGlyph(ours + k);
            // Both lists are drawn before this check, but a glyph the strip left without a list is
            // not counted.
            if (!glIsList(ours + k)) continue;   // blank: the game records its own
            ++checked;
            if (a.pixels != b.pixels || a.pen[0] != b.pen[0] || a.pen[1] != b.pen[1]) {
                if (differing++ < 5) std::printf("size %d, glyph %u differs\n", pixels, FIRST_GLYPH + k);
            }
        }
        XFreeFont(display, font);
    }
    std::printf("%d glyphs compared, %d differ\n", checked, differing);
    // Exit 0 only when at least one glyph was compared and none differed. Exit 2 above means no
    // display, visual or context; 1 means a mismatch or no strip.
    return checked > 0 && differing == 0 ? 0 : 1;
}
