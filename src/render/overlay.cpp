#include "render/overlay.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/compass.h"
#include "game/game_flow.h"
#include "game/options_page.h"
#include "render/gl_api.h"
#include "render/gl_window.h"

static const unsigned TEXT_FONT = 0;
static const char TEXT_FACE[] = "Arial";

void BuildFont(const char* faceName, int32_t height)
{
    static GlyphMetrics metrics[FONT_GLYPHS];
    if (glWindow.fontCount >= MAX_FONTS) return;   // every slot taken: the font is dropped
    const unsigned base = glGenLists(GLsizei(FONT_GLYPHS));
    glWindow.fontListBases[glWindow.fontCount] = base;
    glWindow.fontCount += 1;
    RecordBlankGlyphs(base, metrics, DrawFontGlyphs(faceName, height, base, metrics));
}

void DeleteFont(unsigned index)
{
    if (index >= glWindow.fontCount || index >= MAX_FONTS) return;
    glDeleteLists(glWindow.fontListBases[index], GLsizei(FONT_GLYPHS));
}

// The lists are remade only when the height changes: a window dragged
// larger rebuilds them once per size, not once per frame.
void FitTextHeight(int32_t pixels)
{
    if (pixels == glWindow.textHeight && glWindow.fontCount > 0) return;
    DeleteFonts();
    BuildFont(TEXT_FACE, -pixels);   // negative: the characters' own height
    glWindow.textHeight = pixels;
}

void RecordBlankGlyphs(unsigned listBase, const GlyphMetrics* metrics, unsigned count)
{
    // One blank pixel: a zero-sized glyph bitmap is where the move gets lost.
    static const GLubyte BLANK_PIXEL[4] = {};
    for (unsigned font = 0; font < glWindow.fontCount && font < MAX_FONTS; ++font) {
        if (glWindow.fontListBases[font] != listBase) continue;
        for (unsigned k = 0; k < FONT_GLYPHS; ++k) glWindow.glyphAdvances[font][k] = k < count ? metrics[k].advanceX : 0.0f;
    }
    for (unsigned k = 0; k < count; ++k) {
        if (!metrics[k].blank) continue;
        glNewList(GLuint(listBase + k), GL_COMPILE);
        glBitmap(1, 1, 0.0f, 0.0f, metrics[k].advanceX, 0.0f, BLANK_PIXEL);
        glEndList();
    }
}

static const char STAND_IN = '?';

// Length of the UTF-8 sequence starting at `p` and its code point; 0 when
// the bytes there are no valid sequence.
static size_t DecodeUtf8(const unsigned char* p, uint32_t& codePoint)
{
    const unsigned char lead = p[0];
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4) return 0;
    uint32_t value = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;   // the NUL at the end stops here too
        value = value << 6 | (p[k] & 0x3Fu);
    }
    static const uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < SMALLEST[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

size_t TextToLatin1(const char* text, char* out, size_t size)
{
    if (size == 0) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t written = 0;
    while (*p != '\0' && written + 1 < size) {
        uint32_t codePoint = *p;
        size_t length = *p < 0x80 ? 1 : DecodeUtf8(p, codePoint);
        if (length == 0) length = 1;   // a stray byte: the Latin-1 character it names
        const bool drawable = (codePoint >= 0x20 && codePoint < 0x7F) || (codePoint >= 0xA0 && codePoint <= 0xFF);
        out[written++] = drawable ? char(codePoint) : STAND_IN;
        p += length;
    }
    out[written] = '\0';
    return written;
}

float TextWidthPixels(const char* text)
{
    char glyphs[256];
    const size_t count = TextToLatin1(text, glyphs, sizeof glyphs);
    float width = 0.0f;
    for (size_t k = 0; k < count; ++k) {
        const unsigned code = static_cast<unsigned char>(glyphs[k]);
        if (code >= FIRST_GLYPH) width += glWindow.glyphAdvances[TEXT_FONT][code - FIRST_GLYPH];
    }
    return width;
}

void PrintText(unsigned fontIndex, const char* format, ...)
{
    if (format == nullptr || fontIndex >= glWindow.fontCount || fontIndex >= MAX_FONTS) return;

    // Longer texts are cut at the buffer's end; none of the game's comes close.
    char text[256];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written < 0) return;
    char glyphs[sizeof text];
    const size_t count = TextToLatin1(text, glyphs, sizeof glyphs);

    glPushAttrib(GL_LIST_BIT);
    // List base + k holds the glyph of code 32 + k, so offsetting the base by 32
    // lets each byte of the text name its own glyph's list.
    glListBase(glWindow.fontListBases[fontIndex] - FIRST_GLYPH);
    glCallLists(GLsizei(count), GL_UNSIGNED_BYTE, glyphs);
    glPopAttrib();
}

// The overlay plane lies six units in front of the eye under the
// 45-degree, 4:3 projection, whatever the window's shape: it reaches
// 6 tan 22.5 degrees up and down, and four thirds of that to either side.
static const double PLANE_HALF_HEIGHT = 2.4852813742385702;
static const double PLANE_HALF_WIDTH = PLANE_HALF_HEIGHT * 4.0 / 3.0;
// Rows of the menus, the list, the option pages and the solved screen.
static const double ROW_STEP = 0.2;
// Baseline to baseline, in text heights, once text too large for the
// rows' standard places needs room; the standard window's normal text has
// more than this, so its rows never move.
static const double LINE_SPACING = 1.5;
// A page with more rows than the window has room for at that spacing draws
// them closer, down to this.
static const double TIGHTEST_LINE_SPACING = 1.2;
static const double MARGIN_PIXELS = 8.0;

// The pixel and the text on the overlay plane, for the client area GL was
// last fitted to; before the first size (and in tests) the standard window's.
struct PlaneScale {
    double pixelX, pixelY;   // plane units per pixel
    double textHeight;       // the font's height in plane units, going up
    double textGap;          // a space between two columns, going across
};

static PlaneScale MeasurePlane()
{
    const double width = glWindow.projectionWidth > 0 ? glWindow.projectionWidth : 640.0;
    const double height = glWindow.projectionHeight > 0 ? glWindow.projectionHeight : 480.0;
    const double text = glWindow.textHeight > 0 ? glWindow.textHeight : double(NORMAL_TEXT_HEIGHT);
    PlaneScale scale;
    scale.pixelX = 2.0 * PLANE_HALF_WIDTH / width;
    scale.pixelY = 2.0 * PLANE_HALF_HEIGHT / height;
    scale.textHeight = text * scale.pixelY;
    scale.textGap = text / 2.0 * scale.pixelX;
    return scale;
}

static double TextWidth(const PlaneScale& scale, const char* text)
{
    return double(TextWidthPixels(text)) * scale.pixelX;
}

// Where a page's rows and columns stand: the standard places, moved only as
// far as larger text needs.
const unsigned MAX_COLUMNS = 4;
struct PageLayout {
    double top;    // baseline of row 0
    double step;   // from one row's baseline down to the next
    double x[MAX_COLUMNS];
    unsigned columns;
};

static float RowY(const PageLayout& layout, uint32_t row)
{
    return float(layout.top - layout.step * double(row));
}

// Rows one and a half text heights apart at least (closer on a long page),
// and the `rows` of them inside the window (pushed up from the bottom edge,
// never over the top);
// a column the widest text of the one before runs into moved past it, and
// the whole moved left as far as the last one needs to end inside the window.
static PageLayout FitPage(PageLayout layout, uint32_t rows, const double* widths)
{
    const PlaneScale scale = MeasurePlane();
    if (layout.step < LINE_SPACING * scale.textHeight) layout.step = LINE_SPACING * scale.textHeight;
    const double lowest = -PLANE_HALF_HEIGHT + MARGIN_PIXELS * scale.pixelY + scale.textHeight / 3.0;
    const double last = layout.top - layout.step * double(rows - 1);
    if (rows > 0 && last < lowest) layout.top += lowest - last;
    const double highest = PLANE_HALF_HEIGHT - MARGIN_PIXELS * scale.pixelY - scale.textHeight;
    if (layout.top > highest) layout.top = highest;
    if (rows > 1 && layout.top - layout.step * double(rows - 1) < lowest) {
        const double room = (layout.top - lowest) / double(rows - 1);
        const double tightest = TIGHTEST_LINE_SPACING * scale.textHeight;
        layout.step = room > tightest ? room : tightest;
    }

    // A column that does not touch the next leaves it where it stands.
    for (unsigned k = 1; k < layout.columns; ++k) {
        const double end = layout.x[k - 1] + widths[k - 1];
        if (layout.x[k] < end) layout.x[k] = end + scale.textGap;
    }
    const unsigned lastColumn = layout.columns - 1;
    const double overflow = layout.x[lastColumn] + widths[lastColumn] - (PLANE_HALF_WIDTH - MARGIN_PIXELS * scale.pixelX);
    // The pointer needs the room of a text's height left of the first column.
    const double room = layout.x[0] - scale.textHeight - (-PLANE_HALF_WIDTH + MARGIN_PIXELS * scale.pixelX);
    const double shift = overflow < room ? overflow : room;
    if (shift > 0.0)
        for (unsigned k = 0; k < layout.columns; ++k) layout.x[k] -= shift;
    return layout;
}

// A line of its own ends inside the window, moved left as far as it must.
static float FitLineX(double x, const char* text)
{
    const PlaneScale scale = MeasurePlane();
    const double right = PLANE_HALF_WIDTH - MARGIN_PIXELS * scale.pixelX;
    const double left = -PLANE_HALF_WIDTH + MARGIN_PIXELS * scale.pixelX;
    const double width = TextWidth(scale, text);
    if (x + width > right) x = right - width;
    if (x < left) x = left;
    return float(x);
}

static void SetOverlayPlane()
{
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -6.0f);
}

// The raster position takes the current colour when it is set, so the colour
// goes first.
static void MoveToRedText(float x, float y)
{
    glColor3f(1.0f, 0.0f, 0.0f);
    glRasterPos2f(x, y);
}

static void PrintRedText(float x, float y, const char* text)
{
    MoveToRedText(x, y);
    PrintText(TEXT_FONT, "%s", text);   // a name is text, never a format
}

static int Minutes(uint32_t ms)
{
    return int(ms / 60000u);
}

static int Seconds(uint32_t ms)
{
    return int((ms % 60000u) / 1000u);
}

static void FormatTime(char* text, size_t size, const char* before, uint32_t ms, const char* after)
{
    std::snprintf(text, size, "%s%d mins %d secs%s", before, Minutes(ms), Seconds(ms), after);
}

// Each line from its own standard place, the lines 0.2 apart from 0.3 down.
static const unsigned SOLVED_LINES = 5;
typedef char SolvedLine[64 + LABYRINTH_PATH_SIZE];

// The solved screen's lines; their count.
static unsigned FillSolvedLines(const Game& game, SolvedLine* lines)
{
    const RunState& run = game.flow.run;
    unsigned count = 0;
    std::snprintf(lines[count++], sizeof lines[0], "Labyrinth solved!");
    std::snprintf(lines[count++], sizeof lines[0], "Labyrinth: %s", PlayedName(game));
    FormatTime(lines[count++], sizeof lines[0], "Time to solve: ", run.solveTimeMs, run.assisted ? "  assisted" : "");
    if (run.bestMs != NO_TIME)
        FormatTime(lines[count++], sizeof lines[0], "Best: ", run.bestMs, run.newBest ? "  New best!" : "");
    if (run.parMs != NO_TIME) FormatTime(lines[count++], sizeof lines[0], "Par: ", run.parMs, "");
    return count;
}

static void DrawSolvedScreen(const Game& game)
{
    SolvedLine lines[SOLVED_LINES];
    const double standardX[SOLVED_LINES] = {-0.6, -0.8, -0.9, -0.9, -0.9};
    const unsigned count = FillSolvedLines(game, lines);
    const double noWidth[1] = {0.0};
    const PageLayout layout = FitPage(PageLayout{0.3, ROW_STEP, {-0.9}, 1}, SOLVED_LINES, noWidth);
    SetOverlayPlane();
    for (unsigned k = 0; k < count; ++k) PrintRedText(FitLineX(standardX[k], lines[k]), RowY(layout, k), lines[k]);
}

// Below the rows of a page, further left, so a long file name still fits:
// row 5 of the menus, the first free one after a longer page.
static const uint32_t FAILURE_ROW = 5;

static uint32_t FailureRow(uint32_t pageRows)
{
    return pageRows > FAILURE_ROW ? pageRows : FAILURE_ROW;
}

static void DrawLoadFailure(const Game& game, float y)
{
    const char* message = game.flow.message.text;
    if (message[0] == '\0') return;
    PrintRedText(FitLineX(-2.2, message), y, message);
}

// Low on the left, below every screen's rows, wherever it is raised.
static const double SAVE_NOTICE_Y = -2.3;

static void DrawSaveNotice(const Game& game)
{
    const char* text = game.saveNotice.text;
    if (text[0] == '\0') return;
    PrintRedText(FitLineX(-2.2, text), float(SAVE_NOTICE_Y), text);
}

// A white triangle pointing right at the left end of the row's text, from its
// baseline up to half a row above; counter-clockwise so culling keeps it.
static void DrawPointer(const PageLayout& layout, uint32_t row)
{
    const double size = layout.step / ROW_STEP;   // 1 in the standard rows
    const double offset = layout.step * double(row);
    const float tip = float(layout.x[0]);
    const float back = float(layout.x[0] - 0.05 * size);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(back, float(layout.top - offset));
    glVertex2f(tip, float(layout.top + 0.05 * size - offset));
    glVertex2f(back, float(layout.top + 0.1 * size - offset));
    glEnd();
}

// The texts of a page, a row of up to three columns each, laid out together
// so that no column runs into the next.
struct PageText {
    static const uint32_t MAX_ROWS = 16;
    char cells[MAX_ROWS][MAX_COLUMNS][LABYRINTH_PATH_SIZE] = {};
    uint32_t rows = 0;
    char note[64] = {};        // a line of its own below the rows, when not empty
    uint32_t noteRow = 0;      // its row; 0 for a page without one
    bool toRead = false;       // nothing to choose: no pointer, and no room kept for a failed load
    PageLayout standard = {};  // where its rows and columns stand in the standard window
};
// The page being drawn or clicked: one at a time, too large for the stack.
static PageText page;

static void Cell(uint32_t row, unsigned column, const char* text)
{
    if (row >= PageText::MAX_ROWS || column >= MAX_COLUMNS) return;
    std::snprintf(page.cells[row][column], sizeof page.cells[row][column], "%s", text);
    if (row + 1 > page.rows) page.rows = row + 1;
}

// Up to five rows from listScroll on, and never a row beyond the list's end;
// a labyrinth with a record shows its best time beside it.
static void FillLabyrinthList(const Game& game)
{
    const uint32_t count = game.labyrinthList.count;
    const uint32_t listScroll = game.flow.menu.listScroll;
    for (uint32_t k = 0; k < LIST_ROWS && k < count; ++k) {
        const uint32_t index = listScroll + k;
        if (index < listScroll || index >= count) break;
        Cell(k, 0, ListRowName(game.listTitles, game.records, game.labyrinthList, game.settings, index));
        const uint32_t best = index < MAX_LABYRINTHS ? BestTime(game.records.table, game.records.labyrinthHashes[index])
                                                     : NO_TIME;
        char time[64];
        FormatTime(time, sizeof time, "", best, "");
        if (best != NO_TIME) Cell(k, 1, time);
    }
    page.standard = PageLayout{0.1, ROW_STEP, {-0.6, 1.7}, 2};
}

static void FillMainMenu()
{
    Cell(0, 0, "New Game");
    Cell(1, 0, "Options");
    Cell(2, 0, "Exit Game");
    page.standard = PageLayout{0.1, ROW_STEP, {-0.6}, 1};
}

static void FillKeyCard(const Game& game)
{
    page.toRead = true;
    KeyCardRow rows[KEY_CARD_ROWS];
    KeyCardRows(game.options.bindings, rows);
    for (uint32_t row = 0; row < KEY_CARD_ROWS; ++row) {
        Cell(row, 0, rows[row].what);
        Cell(row, 1, rows[row].keys);
    }
    page.standard = PageLayout{1.2, ROW_STEP, {-1.2, 0.6}, 2};
}

static void FillOptionsPage(const Game& game)
{
    for (uint32_t row = 0; row < OPTION_ROWS; ++row) {
        Cell(row, 0, OptionRowName(row));
        char value[32];
        OptionRowValue(game.options, row, value, sizeof value);
        Cell(row, 1, value);
    }
    page.standard = PageLayout{0.1, ROW_STEP, {-0.6, 1.0}, 2};
}

// Each action with its two keys and its pad button; the place the pointer's
// row would change is in brackets, and says so while it waits for a key or
// a button. "Defaults" below them, and a word under that when an action has
// no key left.
static void FillKeyPage(const Game& game)
{
    const FlowState& flow = game.flow;
    const KeyBindings& bindings = game.options.bindings;
    for (uint32_t action = 0; action < ACTION_COUNT; ++action) {
        Cell(action, 0, ActionName(action));
        for (uint32_t slot = 0; slot <= PAD_BUTTON_SLOT; ++slot) {
            const bool pad = slot == PAD_BUTTON_SLOT;
            const char* name = pad ? PadButtonName(bindings.padButtons[action]) : KeyName(bindings.keys[action][slot]);
            if (!name) name = "-";
            char shown[32];
            if (action != flow.menu.cursor || slot != flow.menu.keySlot)
                std::snprintf(shown, sizeof shown, "%s", name);
            else if (flow.menu.awaitingKey)
                std::snprintf(shown, sizeof shown, pad ? "[press a button]" : "[press a key]");
            else
                std::snprintf(shown, sizeof shown, "[%s]", name);
            Cell(action, 1 + slot, shown);
        }
    }
    Cell(KEY_PAGE_DEFAULTS, 0, "Defaults");
    KeylessActionWarning(bindings, page.note, sizeof page.note);
    page.noteRow = KEY_PAGE_ROWS + 1;   // a blank row apart from the rows the pointer visits
    page.standard = PageLayout{0.1, ROW_STEP, {-0.6, 0.6, 1.4, 2.2}, 4};
}

// The page of the screen shown into `page`; false for a screen that is no
// page of rows.
static bool FillPageOfScreen(const Game& game)
{
    page = PageText{};
    switch (game.flow.screen) {
    case SCREEN_LIST: FillLabyrinthList(game); return true;
    case SCREEN_MAIN_MENU: FillMainMenu(); return true;
    case SCREEN_OPTIONS: FillOptionsPage(game); return true;
    case SCREEN_KEYS: FillKeyPage(game); return true;
    case SCREEN_KEY_CARD: FillKeyCard(game); return true;
    default: return false;
    }
}

// Where the page's rows stand in this window; the row below them a failed
// load is told on, on a page to choose from.
static PageLayout LayOutPage(uint32_t& failureRow)
{
    const PlaneScale scale = MeasurePlane();
    double widths[MAX_COLUMNS] = {};
    for (uint32_t row = 0; row < page.rows; ++row) {
        for (unsigned column = 0; column < page.standard.columns; ++column) {
            const double width = TextWidth(scale, page.cells[row][column]);
            if (width > widths[column]) widths[column] = width;
        }
    }
    const uint32_t pageRows = page.noteRow > 0 ? page.noteRow + 1 : page.rows;
    failureRow = FailureRow(pageRows);
    return FitPage(page.standard, page.toRead ? pageRows : failureRow + 1, widths);
}

static void DrawPage(const Game& game)
{
    uint32_t failureRow = 0;
    const PageLayout layout = LayOutPage(failureRow);
    SetOverlayPlane();
    for (uint32_t row = 0; row < page.rows; ++row) {
        for (unsigned column = 0; column < layout.columns; ++column) {
            if (page.cells[row][column][0] == '\0') continue;
            PrintRedText(float(layout.x[column]), RowY(layout, row), page.cells[row][column]);
        }
    }
    if (page.note[0] != '\0') PrintRedText(FitLineX(layout.x[0], page.note), RowY(layout, page.noteRow), page.note);
    DrawSaveNotice(game);
    if (page.toRead) return;
    DrawLoadFailure(game, RowY(layout, failureRow));
    DrawPointer(layout, game.flow.menu.cursor);
}

int32_t PageRowAt(const Game& game, int32_t x, int32_t y)
{
    if (!FillPageOfScreen(game) || page.toRead) return -1;
    uint32_t failureRow = 0;
    const PageLayout layout = LayOutPage(failureRow);
    const PlaneScale scale = MeasurePlane();
    const double planeX = -PLANE_HALF_WIDTH + (double(x) + 0.5) * scale.pixelX;
    const double planeY = PLANE_HALF_HEIGHT - (double(y) + 0.5) * scale.pixelY;
    // A row's band is a step high around the middle of its letters, from the
    // pointer's back to the end of its last text.
    const double left = layout.x[0] - 0.05 * layout.step / ROW_STEP;
    for (uint32_t row = 0; row < page.rows; ++row) {
        const double middle = RowY(layout, row) + scale.textHeight / 3.0;
        if (planeY < middle - layout.step / 2.0 || planeY >= middle + layout.step / 2.0) continue;
        double right = left;
        for (unsigned column = 0; column < layout.columns; ++column) {
            if (page.cells[row][column][0] != '\0') right = layout.x[column] + TextWidth(scale, page.cells[row][column]);
        }
        return planeX >= left && planeX <= right ? int32_t(row) : -1;
    }
    return -1;
}

// Lines of their own in the bottom right corner, the last one lowest.
static void DrawCornerLines(const char* const* lines, unsigned count)
{
    const PlaneScale scale = MeasurePlane();
    const double lowest = -PLANE_HALF_HEIGHT + MARGIN_PIXELS * scale.pixelY + scale.textHeight / 3.0;
    for (unsigned k = 0; k < count; ++k) {
        const double y = lowest + LINE_SPACING * scale.textHeight * double(count - 1 - k);
        PrintRedText(FitLineX(PLANE_HALF_WIDTH, lines[k]), float(y), lines[k]);
    }
}

// Below the main menu's rows: the way to the key card, and back to a run that waits.
static void DrawMainMenuCorner(const Game& game)
{
    char back[32 + LABYRINTH_PATH_SIZE];
    std::snprintf(back, sizeof back, "Esc: back to %s", SourceName(game.flow.source));
    const char* const lines[] = {back, "F1: keys"};
    const unsigned first = game.flow.labyrinthInProgress ? 0 : 1;
    DrawCornerLines(lines + first, 2 - first);
}

// Text over the scene stands on a dark, half-transparent box, so it reads
// over a white wall as well as over the grey fog.
static void DrawTextOverScene(double x, double y, const char* text)
{
    const PlaneScale scale = MeasurePlane();
    const float left = FitLineX(x, text);
    const double pad = scale.textHeight / 4.0;
    const float right = float(left + TextWidth(scale, text) + pad);
    const float bottom = float(y - scale.textHeight / 3.0 - pad);
    const float top = float(y + scale.textHeight + pad);
    const float boxLeft = float(left - pad);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(boxLeft, bottom);
    glVertex2f(right, bottom);
    glVertex2f(boxLeft, top);
    glVertex2f(right, top);
    glEnd();
    glDisable(GL_BLEND);
    PrintRedText(left, float(y), text);
}

// A reload that failed during play is told over the scene, where a run's
// notice (no goal to find) shows otherwise: lit, fogged and depth-tested,
// the text would take the light's colour or hide behind a wall. A run
// watched shows its clock at the top left, where the player's own run shows
// its time when the player asked for a timer, or the name of a runner raced.
// The compass, when asked for, stands in that corner too, below the rest.
static void DrawOverScene(const Game& game)
{
    const bool watching = game.flow.watching.active;
    const bool racing = game.flow.run.ghost.racing && !watching;
    const char* message = game.flow.message.text[0] != '\0' ? game.flow.message.text : ShownNotice(game);
    const bool timer = game.options.showTimer;
    const bool compass = game.options.compass;
    if (!message && !watching && !timer && !racing && !compass && game.saveNotice.text[0] == '\0') return;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    SetOverlayPlane();
    if (message) DrawTextOverScene(-2.2, 0.1 - ROW_STEP * FAILURE_ROW, message);
    if (game.saveNotice.text[0] != '\0') DrawTextOverScene(-2.2, SAVE_NOTICE_Y, game.saveNotice.text);
    if (watching || timer) {
        const char* name = !watching ? "Time: " : game.flow.watching.autopilot ? "Autopilot: " : "Best run: ";
        char clock[64];
        FormatTime(clock, sizeof clock, name, game.flow.run.solveTimeMs, "");
        DrawTextOverScene(-2.2, 1.9, clock);
    }
    // The corner's lines one under the other: a clock, a racer, the compass.
    const double line = LINE_SPACING * MeasurePlane().textHeight;
    double y = watching || timer ? 1.9 - line : 1.9;
    if (racing) {
        char racer[16 + RACER_NAME_SIZE];
        std::snprintf(racer, sizeof racer, "Racing: %s", game.flow.run.ghost.racer);
        DrawTextOverScene(-2.2, y, racer);
        y -= line;
    }
    if (compass) {
        char heading[16];
        CompassText(game.player.yaw, heading, sizeof heading);
        DrawTextOverScene(-2.2, y, heading);
    }
    glPopAttrib();
}

static void DrawOverlayOfScreen(const Game& game)
{
    if (FillPageOfScreen(game)) {
        DrawPage(game);
        if (game.flow.screen == SCREEN_MAIN_MENU) DrawMainMenuCorner(game);
    } else if (game.flow.screen == SCREEN_SOLVED) {
        DrawSolvedScreen(game);
        DrawSaveNotice(game);
    } else if (game.flow.screen == SCREEN_PLAY) {
        DrawOverScene(game);
    }
}

// The text and the pointer stand where they always have, whatever field of
// view or picture shape the player chose for the scene.
void DrawOverlay(const Game& game)
{
    const bool ownPicture = glWindow.fieldOfView != 45.0 || glWindow.keepAspect;
    if (ownPicture) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(45.0, 4.0 / 3.0, NEAR_PLANE, FAR_PLANE);
        glMatrixMode(GL_MODELVIEW);
    }
    DrawOverlayOfScreen(game);
    if (ownPicture) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

// FNV-1a, 64 bits: a different picture with the same key would need a
// collision between two frames of one screen.
static uint64_t Mix(uint64_t key, const void* bytes, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t k = 0; k < size; ++k) key = (key ^ p[k]) * 1099511628211ull;
    return key;
}

static uint64_t MixText(uint64_t key, const char* text)
{
    return Mix(key, text, std::strlen(text) + 1);
}

template <typename T>
static uint64_t MixValue(uint64_t key, T value)
{
    return Mix(key, &value, sizeof value);
}

// Everything the menus and the solved screen are drawn from, gathered by the
// same code that draws them: the texts, the pointer's row, the window's size,
// the font and the projection.
uint64_t StillPictureKey(const Game& game)
{
    uint64_t key = MixValue(14695981039346656037ull, int(game.flow.screen));
    key = MixValue(key, glWindow.projectionWidth);
    key = MixValue(key, glWindow.projectionHeight);
    key = MixValue(key, glWindow.textHeight);
    key = MixValue(key, glWindow.fontCount);
    key = MixValue(key, glWindow.fieldOfView);
    key = MixValue(key, glWindow.keepAspect);
    key = MixText(key, game.saveNotice.text);
    if (FillPageOfScreen(game)) {
        for (uint32_t row = 0; row < page.rows; ++row)
            for (unsigned column = 0; column < MAX_COLUMNS; ++column) key = MixText(key, page.cells[row][column]);
        key = MixText(key, page.note);
        key = MixValue(key, page.rows);
        key = MixValue(key, game.flow.menu.cursor);
        key = MixText(key, game.flow.message.text);
        if (game.flow.screen == SCREEN_MAIN_MENU) {
            key = MixText(key, SourceName(game.flow.source));
            key = MixValue(key, game.flow.labyrinthInProgress);
        }
    } else if (game.flow.screen == SCREEN_SOLVED) {
        SolvedLine lines[SOLVED_LINES];
        const unsigned count = FillSolvedLines(game, lines);
        for (unsigned k = 0; k < count; ++k) key = MixText(key, lines[k]);
    }
    return key;
}
