// The game's one window and GL context, as the portable code sees it: the
// per-context resources other code keeps in it (texture names and ids, font
// display lists). Each platform's window code makes and ends it (platform.h);
// the platform's own handles stay in its own folder.
#pragma once
#include <cstdint>

#include "image/image_data.h"
#include "platform/platform.h"

const unsigned MAX_TEXTURE_NAMES = 100;
const unsigned TEXTURE_NAME_SIZE = 100;   // bytes per slot, NUL included
const unsigned MAX_FONTS = 10;
const unsigned CLASS_NAME_SIZE = 100;

// The scene's near and far planes, in cells: nothing nearer than a wall can
// come is cut off, and the fog has hidden everything before the far one.
const double NEAR_PLANE = double(0.1f);
const double FAR_PLANE = 10.0;

struct GlWindow {
    GlWindow();
    ~GlWindow();

    bool fullscreenActive;
    unsigned* textureIds;              // one GL texture name per name listed at the last upload
    uint32_t textureNameCount;
    uint32_t uploadedTextureCount;     // entries of textureIds; names listed later have none yet
    uint32_t fontCount;
    uint16_t iconId;
    int32_t positionX;
    int32_t positionY;
    uint32_t fontListBases[MAX_FONTS];
    // How far each glyph moves the raster position, in pixels, as the
    // platform's font said (0 where it said nothing): texts are measured by it.
    float glyphAdvances[MAX_FONTS][FONT_GLYPHS] = {};
    int32_t textHeight = 0;            // pixels of the overlay's font; 0 while it has none
    char textureNames[MAX_TEXTURE_NAMES][TEXTURE_NAME_SIZE];
    char className[CLASS_NAME_SIZE];
    // The picture's shape, as the player's options give it, and the client
    // size it was last fitted to.
    double fieldOfView = 45.0;         // vertical, degrees
    bool keepAspect = false;           // false: 4:3 stretched over whatever the window is
    int32_t projectionWidth = 0;
    int32_t projectionHeight = 0;
};

extern GlWindow glWindow;

void SetClassName(const char* name);
void StoreWindowPosition(int32_t x, int32_t y);
// The viewport and the projection for a client area; with a plane at 0 a
// flat one, pixel for pixel.
void ResizeProjection(int32_t width, int32_t height, double zNear = NEAR_PLANE, double zFar = FAR_PLANE);
// Takes the picture's shape and fits it to the last client size at once.
void SetViewShape(double fieldOfView, bool keepAspect);
// True when GL or the window system lists the extension by its whole name.
bool HasGlExtension(const char* name);
// Deletes the fonts' display lists; the window code calls it while the
// context they belong to is still current.
void DeleteFonts();
