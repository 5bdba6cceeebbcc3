#include "render/map_view.h"

#include <cmath>

#include "game/game_flow.h"
#include "render/gl_api.h"
#include "render/gl_window.h"

// The map shows at most this many cells across, around the player, so a
// frame costs the same for any size of labyrinth: one pixel rectangle of
// MAP_CELLS x MAP_CELLS, scaled up by GL, and one pointer.
static const int32_t MAP_CELLS = 25;
static const int32_t MAP_MARGIN_PIXELS = 8;

// RGBA, so rows need no padding whatever the unpack alignment.
static unsigned char mapPixels[MAP_CELLS * MAP_CELLS * 4];

using Colour = MapColour;
static const Colour UNKNOWN = {0, 0, 0};
static const Colour WALKED = {90, 90, 90};
static const Colour WALL = {220, 220, 220};
static const Colour GOAL = {0, 200, 0};
static const Colour ARROW = MAP_ARROW_COLOUR;
static const Colour HINT = MAP_HINT_COLOUR;
static const Colour GHOST = MAP_GHOST_COLOUR;
static const Colour MARKER = MAP_MARKER_COLOUR;
static const float GHOST_OPACITY = 0.7f;

// Where the map's cells stand in the window.
struct MapView {
    int32_t firstRow;
    int32_t firstColumn;
    int32_t across;
    float left;
    float bottom;
};

// First cell of the view along one axis: the whole labyrinth, centred, when
// it fits; otherwise centred on the player and kept inside the labyrinth.
static int32_t ViewStart(int32_t player, int32_t size, int32_t across)
{
    if (size <= across) return -(across - size) / 2;
    int32_t start = player - across / 2;
    if (start < 0) start = 0;
    if (start > size - across) start = size - across;
    return start;
}

static bool NextToWalked(const Game& game, int32_t row, int32_t column)
{
    for (int32_t r = row - 1; r <= row + 1; ++r) {
        for (int32_t c = column - 1; c <= column + 1; ++c) {
            if (WasWalked(game.map, game.labyrinth, r, c)) return true;
        }
    }
    return false;
}

static Colour CellColour(const Game& game, int32_t row, int32_t column)
{
    const LabyrinthGrid& grid = game.labyrinth.grid;
    if (row < 0 || column < 0 || row >= grid.height || column >= grid.width) return UNKNOWN;
    const CellKind kind = KindAt(game.labyrinth, row, column);
    if (kind == CELL_GOAL) return GoalSeen(game.map, game.labyrinth, row, column) ? GOAL : UNKNOWN;
    if (kind == CELL_WALL) return NextToWalked(game, row, column) ? WALL : UNKNOWN;
    return WasWalked(game.map, game.labyrinth, row, column) ? WALKED : UNKNOWN;
}

// An arrowhead at the player's place, pointing where the player looks:
// heading 0 is up the map (towards lower rows), growing turns left. Its
// black edge keeps it apart from the light walls and the goal it reaches into.
static void DrawPointer(float yaw, float x, float y, float size)
{
    const double heading = double(yaw) * DEGREES_TO_RADIANS;
    const float ahead[2] = {float(-std::sin(heading)), float(std::cos(heading))};
    const float side[2] = {ahead[1], -ahead[0]};
    const float corners[3][2] = {
        {x + ahead[0] * size, y + ahead[1] * size},
        {x - (ahead[0] + side[0]) * size * 0.6f, y - (ahead[1] + side[1]) * size * 0.6f},
        {x - (ahead[0] - side[0]) * size * 0.6f, y - (ahead[1] - side[1]) * size * 0.6f},
    };
    const GLubyte fill[3] = {ARROW.r, ARROW.g, ARROW.b};
    const GLubyte edge[3] = {0, 0, 0};
    glColor3ubv(fill);
    glBegin(GL_TRIANGLES);
    for (const float* corner : corners) glVertex2f(corner[0], corner[1]);
    glEnd();
    glColor3ubv(edge);
    glBegin(GL_LINE_LOOP);
    for (const float* corner : corners) glVertex2f(corner[0], corner[1]);
    glEnd();
}

// The hint's cells, over whatever the map knows of them.
static void MarkHint(const Game& game, int32_t firstRow, int32_t firstColumn, int32_t across)
{
    if (!HintShown(game)) return;
    for (const RouteCell& cell : game.flow.run.hint.cells) {
        const int32_t r = cell.row - firstRow;
        const int32_t c = cell.column - firstColumn;
        if (r < 0 || c < 0 || r >= across || c >= across) continue;
        unsigned char* out = mapPixels + (size_t(across - 1 - r) * size_t(across) + size_t(c)) * 4;
        out[0] = HINT.r;
        out[1] = HINT.g;
        out[2] = HINT.b;
    }
}

// The ghost as a translucent square on its place, under the pointer.
static void DrawGhostMark(float x, float y, float size)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(GHOST.r / 255.0f, GHOST.g / 255.0f, GHOST.b / 255.0f, GHOST_OPACITY);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(x - size, y - size);
    glVertex2f(x + size, y - size);
    glVertex2f(x - size, y + size);
    glVertex2f(x + size, y + size);
    glEnd();
    glDisable(GL_BLEND);
}

// A dot in the middle of each marked cell in view: the player's, and the
// ghost's in its own colour while it is shown.
static void DrawMarkerDots(const std::vector<MarkerCell>& markers, Colour colour, float cellPixels,
                           const MapView& view)
{
    const float half = cellPixels * 0.25f + 1.0f;
    const GLubyte rgb[3] = {colour.r, colour.g, colour.b};
    glColor3ubv(rgb);
    glBegin(GL_TRIANGLES);
    for (const MarkerCell& marker : markers) {
        const int32_t r = marker.row - view.firstRow;
        const int32_t c = marker.column - view.firstColumn;
        if (r < 0 || c < 0 || r >= view.across || c >= view.across) continue;
        const float x = view.left + (float(c) + 0.5f) * cellPixels;
        const float y = view.bottom + float(view.across) * cellPixels - (float(r) + 0.5f) * cellPixels;
        const float corners[6][2] = {{x - half, y - half}, {x + half, y - half}, {x + half, y + half},
                                     {x - half, y - half}, {x + half, y + half}, {x - half, y + half}};
        for (const auto& corner : corners) glVertex2f(corner[0], corner[1]);
    }
    glEnd();
}

void DrawMap(const Game& game)
{
    // A hint shows on the map even where the player keeps it hidden.
    if (!(game.map.mapShown || HintShown(game)) || !IsPlaying(game) || !HasCells(game.labyrinth)) return;
    const LabyrinthGrid& labyrinthGrid = game.labyrinth.grid;
    const Player& player = game.player;
    // The client area as GL was last fitted to it: in full screen the stored
    // window size is only where the game returns to.
    const int32_t width = glWindow.projectionWidth;
    const int32_t height = glWindow.projectionHeight;
    const int32_t grid = labyrinthGrid.width > labyrinthGrid.height ? labyrinthGrid.width : labyrinthGrid.height;
    const int32_t across = grid < MAP_CELLS ? grid : MAP_CELLS;
    // Half the width and half the height at most: a quarter of the window.
    const int32_t cellPixels = ((width < height ? width : height) / 2) / across;
    if (width <= 0 || height <= 0 || cellPixels < 1) return;

    const int32_t firstRow = ViewStart(CellOfCoordinate(player.playerZ), labyrinthGrid.height, across);
    const int32_t firstColumn = ViewStart(CellOfCoordinate(player.playerX), labyrinthGrid.width, across);
    for (int32_t r = 0; r < across; ++r) {
        // Pixel rows run bottom up; the map's top row is the view's first.
        unsigned char* out = mapPixels + size_t(across - 1 - r) * size_t(across) * 4;
        for (int32_t c = 0; c < across; ++c, out += 4) {
            const Colour colour = CellColour(game, firstRow + r, firstColumn + c);
            out[0] = colour.r;
            out[1] = colour.g;
            out[2] = colour.b;
            out[3] = 255;
        }
    }

    MarkHint(game, firstRow, firstColumn, across);

    const float side = float(across * cellPixels);
    const float left = float(width - MAP_MARGIN_PIXELS) - side;
    const float bottom = float(height - MAP_MARGIN_PIXELS) - side;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(width), 0.0, double(height), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glRasterPos2f(left, bottom);
    glPixelZoom(float(cellPixels), float(cellPixels));
    glDrawPixels(across, across, GL_RGBA, GL_UNSIGNED_BYTE, mapPixels);
    glPixelZoom(1.0f, 1.0f);
    // Cell centres lie on whole numbers: column c spans c - 0.5 to c + 0.5.
    const auto mapX = [&](float column) { return left + (column - float(firstColumn) + 0.5f) * float(cellPixels); };
    const auto mapY = [&](float row) { return bottom + side - (row - float(firstRow) + 0.5f) * float(cellPixels); };
    const MapView view = {firstRow, firstColumn, across, left, bottom};
    if (GhostShown(game)) DrawMarkerDots(game.flow.run.ghost.markers, GHOST, float(cellPixels), view);
    DrawMarkerDots(game.flow.run.markers, MARKER, float(cellPixels), view);
    const Player& ghost = game.flow.run.ghost.pose;
    const float ghostX = mapX(ghost.playerX), ghostY = mapY(ghost.playerZ);
    if (GhostShown(game) && ghostX >= left && ghostX <= left + side && ghostY >= bottom && ghostY <= bottom + side)
        DrawGhostMark(ghostX, ghostY, float(cellPixels) * 0.45f + 1.0f);
    const float x = mapX(player.playerX);
    const float y = mapY(player.playerZ);
    DrawPointer(player.yaw, x, y, float(cellPixels) * 0.8f + 2.0f);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
