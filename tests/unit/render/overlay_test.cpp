// The overlay is checked call by call through the recording GL stand-in, which
// only the native build has.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/settings.h"
#include "labyrinth/labyrinth.h"
#include "render/gl_window.h"
#include "render/overlay.h"
#include "support/gl_fake.h"

namespace {

// One game state is shared by every test; SetUp resets it and gives it one font, no labyrinths and
// the standard window.
Game game;

// Font 0's display lists begin here; with lists starting at character 32, PrintText's list base is
// 1000 - 32 = 968.
const unsigned FONT_BASE = 1000;

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGameState(game);
        GlFakeReset();
        game.labyrinthList.count = 0;
        // One built font at FONT_BASE, so font 0 prints and any higher index has no font.
        glWindow.fontCount = 1;
        glWindow.fontListBases[0] = FONT_BASE;
        glWindow.textHeight = 12;   // the standard window's normal text
        glWindow.projectionWidth = 640;
        glWindow.projectionHeight = 480;
    }
    void TearDown() override
    {
        game.labyrinthList.count = 0;
        glWindow.fontCount = 0;
    }

    void AddLabyrinth(const char* path)
    {
        // snprintf keeps each path within its LABYRINTH_PATH_SIZE slot and NUL-terminated; count
        // then names the next free slot.
        std::snprintf(game.labyrinthList.paths[game.labyrinthList.count], LABYRINTH_PATH_SIZE, "%s", path);
        ++game.labyrinthList.count;
    }
};

// What PrintText sends for one text with font 0.
std::vector<std::string> Printed(const std::string& text)
{
    // glCallLists takes the text's byte count as its length, so for "Labyrinth: a.bmp" the call is
    // "glCallLists(16,5121,Labyrinth: a.bmp)".
    return {"glPushAttrib(131072)", "glListBase(968)",
            "glCallLists(" + std::to_string(text.size()) + ",5121," + text + ")", "glPopAttrib()"};
}

// One text as the player sees it: where it stands and what it says.
struct Shown {
    std::string at;   // the raster position, "x,y"
    std::string text;
    // Needed by EXPECT_EQ on vectors of Shown and by std::find in the message test.
    bool operator==(const Shown& o) const { return at == o.at && text == o.text; }
};
// Lets gtest print a failing Shown as {x,y "text"} instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << "{" << shown.at << " \"" << shown.text << "\"}";
}

std::string Inside(const std::string& call)
{
    // The text between the first '(' and the last character, which is taken to be the ')':
    // "glColor3f(1,0,0)" gives "1,0,0".
    const size_t open = call.find('(');
    return call.substr(open + 1, call.size() - open - 2);
}

// The texts drawn, in order, each at its place; every one must be red.
std::vector<Shown> ShownTexts()
{
    std::vector<Shown> shown;
    std::string at, colour;
    // The last colour and raster position seen are kept, so each glCallLists is paired with the
    // most recent position and checked against the most recent colour.
    for (const std::string& call : glCalls) {
        if (call.rfind("glColor3f(", 0) == 0) colour = Inside(call);
        if (call.rfind("glRasterPos2f(", 0) == 0) at = Inside(call);
        if (call.rfind("glCallLists(", 0) != 0) continue;
        const std::string args = Inside(call);
        // Only the first two commas, the count's and the type's, are skipped, so a comma inside
        // the text itself stays in it.
        const std::string text = args.substr(args.find(',', args.find(',') + 1) + 1);
        EXPECT_EQ(colour, "1,0,0") << text << " is not red";
        shown.push_back({at, text});
    }
    return shown;
}

// The texts alone.
std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (const Shown& shown : ShownTexts()) texts.push_back(shown.text);
    return texts;
}

// The pointer's corners, "x,y" each: none when no pointer was drawn.
std::vector<std::string> Pointer()
{
    std::vector<std::string> corners;
    // Each glVertex2f becomes its "x,y"; the menu pointer's three corners come in drawing order.
    for (const std::string& call : GlCallsStartingWith("glVertex2f(")) corners.push_back(Inside(call));
    return corners;
}

// The main menu's and the list's rows, 0.2 apart from y = 0.1 down.
const char* const ROW_Y[] = {"0.1", "-0.1", "-0.3", "-0.5", "-0.7"};
std::string RowAt(unsigned row)
{
    // Every row's text starts at x -0.6: RowAt(2) is "-0.6,-0.3".
    return std::string("-0.6,") + ROW_Y[row];
}

TEST_F(Overlay, FontsTakeTheNextSlotUntilAllTenAreUsed)
{
    // With no font built, the first BuildFont takes slot 0.
    glWindow.fontCount = 0;
    BuildFont("Arial", -12);
    BuildFont("Arial", -20);
    // Each font asks for 224 lists, and the fake hands out consecutive bases, 1000 and then 1000 +
    // 224 = 1224.
    EXPECT_EQ(glCalls, (std::vector<std::string>{"glGenLists(224)", "glGenLists(224)"}));
    EXPECT_EQ(glWindow.fontCount, 2u);
    EXPECT_EQ(glWindow.fontListBases[0], 1000u);
    EXPECT_EQ(glWindow.fontListBases[1], 1224u);

    GlFakeReset();
    // Deleting frees exactly the 224 lists from that font's base; slot 2 has no base, so it makes
    // no call.
    DeleteFont(1);
    DeleteFont(2);   // never built: nothing to delete
    EXPECT_EQ(glCalls, (std::vector<std::string>{"glDeleteLists(1224,224)"}));

    // However many more are asked for, the count stops at MAX_FONTS.
    for (int k = 0; k < 12; ++k) BuildFont("Arial", -12);
    EXPECT_EQ(glWindow.fontCount, MAX_FONTS);
}

TEST_F(Overlay, PrintsThroughTheFontsLists)
{
    PrintText(0, "Labyrinth: %s", "a.bmp");
    EXPECT_EQ(glCalls, Printed("Labyrinth: a.bmp"));

    GlFakeReset();
    // A null format and a font index at or past fontCount (1 here) both make no GL call.
    PrintText(0, nullptr);
    PrintText(1, "no such font");
    EXPECT_TRUE(glCalls.empty());

    // Longer texts are cut to what the 256-byte buffer holds.
    GlFakeReset();
    const std::string longName(400, 'n');
    PrintText(0, "%s", longName.c_str());
    // 255 bytes and the NUL fill the 256-byte buffer, so 400 'n' become 255.
    EXPECT_EQ(glCalls, Printed(std::string(255, 'n')));
}

TEST_F(Overlay, SolvedScreenShowsNameAndTime)
{
    struct Case {
        uint32_t ms;
        const char* time;
    };
    // Milliseconds drop to whole seconds: 61999 ms is 61 s, i.e. 1 min 1 s; 4294967295 ms is
    // 4294967 s, 71582 * 60 + 47.
    const Case cases[] = {
        {0, "Time to solve: 0 mins 0 secs"},
        {61999, "Time to solve: 1 mins 1 secs"},
        {3600000, "Time to solve: 60 mins 0 secs"},
        {4294967295u, "Time to solve: 71582 mins 47 secs"},
    };
    AddLabyrinth("Labyrinths\\first.bmp");
    AddLabyrinth("Labyrinths\\second.png");
    // Index 1 picks the second path, whose name follows "Labyrinth: " without its folder.
    ASSERT_TRUE(SourceFromList(game.labyrinthList, game.settings, 1, game.flow.source));
    game.flow.screen = SCREEN_SOLVED;
    for (const Case& c : cases) {
        game.flow.run.solveTimeMs = c.ms;
        GlFakeReset();
        DrawOverlay(game);
        const std::vector<Shown> expected = {
            {"-0.6,0.3", "Labyrinth solved!"}, {"-0.8,0.1", "Labyrinth: second.png"}, {"-0.9,-0.1", c.time}};
        EXPECT_EQ(ShownTexts(), expected) << c.ms << " ms";
    }
}

TEST_F(Overlay, MainMenuShowsItsRowsAndThePointer)
{
    const std::vector<Shown> rows = {{RowAt(0), "New Game"}, {RowAt(1), "Options"}, {RowAt(2), "Exit Game"}};
    // Each pointer points right at its row's text: base at x -0.65, tip at -0.6, spanning from the
    // row's y to y + 0.1.
    const std::vector<std::vector<std::string>> pointers = {{"-0.65,0.1", "-0.6,0.15", "-0.65,0.2"},
                                                            {"-0.65,-0.1", "-0.6,-0.05", "-0.65,0"},
                                                            {"-0.65,-0.3", "-0.6,-0.25", "-0.65,-0.2"}};
    for (uint32_t cursor = 0; cursor < 3; ++cursor) {
        game.flow.menu.cursor = cursor;
        GlFakeReset();
        DrawOverlay(game);
        const std::vector<Shown> shown = ShownTexts();
        EXPECT_EQ(std::vector<Shown>(shown.begin(), shown.begin() + 3), rows);
        // The fourth text is the F1 line; the Esc line only comes when a run is in progress.
        EXPECT_EQ(shown.size(), 4u) << "the corner's F1 line, and no run to go back to";
        EXPECT_EQ(Pointer(), pointers[cursor]) << "pointer on row " << cursor;
        EXPECT_EQ(GlCallsStartingWith("glColor3f(1,1,1)").size(), 1u) << "a white pointer";
    }
    AddLabyrinth("Labyrinths\\first.bmp");
    ASSERT_TRUE(SourceFromList(game.labyrinthList, game.settings, 0, game.flow.source));
    // A run in progress adds an Esc line naming the labyrinth, before the F1 line.
    game.flow.labyrinthInProgress = true;
    GlFakeReset();
    DrawOverlay(game);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"New Game", "Options", "Exit Game", "Esc: back to first.bmp", "F1: keys"}));
}

// The player's field of view and picture shape are the scene's: the menus
// are drawn exactly as before, within the standard projection.
TEST_F(Overlay, TheMenusKeepTheirPlaceWhateverTheViewShape)
{
    for (GameScreen screen : {SCREEN_MAIN_MENU, SCREEN_OPTIONS, SCREEN_KEYS, SCREEN_SOLVED}) {
        game.flow.screen = screen;
        GlFakeReset();
        DrawOverlay(game);
        const std::vector<std::string> standard = glCalls;
        // A wider field of view and a kept aspect are set only for the second draw.
        glWindow.fieldOfView = 90.0;
        glWindow.keepAspect = true;
        GlFakeReset();
        DrawOverlay(game);
        // Put back before the asserts, so a failing ASSERT_EQ, which leaves the test at once,
        // cannot leave them changed for later tests.
        glWindow.fieldOfView = 45.0;
        glWindow.keepAspect = false;
        // Eight more calls wrap the same menu in a standard projection: gluPerspective at call 3
        // with 640 / 480 = 1.333..., then the first draw's calls, unchanged, from call 5.
        ASSERT_EQ(glCalls.size(), standard.size() + 8) << screen;
        EXPECT_EQ(glCalls[3], "gluPerspective(45,1.3333333333333333,0.10000000149011612,10)") << screen;
        EXPECT_TRUE(std::equal(standard.begin(), standard.end(), glCalls.begin() + 5)) << screen;
    }
}

TEST_F(Overlay, ListShowsFiveRowsFromTheScrollPosition)
{
    for (int k = 0; k < 12; ++k) {
        char path[32];
        std::snprintf(path, sizeof path, "Labyrinths\\lab%02d.bmp", k);
        AddLabyrinth(path);
    }
    game.flow.screen = SCREEN_LIST;
    // Scrolled to 7, five rows show lab07 to lab11, and cursor 2 puts the pointer on the third
    // row's y, -0.3.
    game.flow.menu.listScroll = 7;
    game.flow.menu.cursor = 2;
    DrawOverlay(game);
    const std::vector<Shown> expected = {{RowAt(0), "lab07.bmp"}, {RowAt(1), "lab08.bmp"}, {RowAt(2), "lab09.bmp"},
                                         {RowAt(3), "lab10.bmp"}, {RowAt(4), "lab11.bmp"}};
    EXPECT_EQ(ShownTexts(), expected);
    EXPECT_EQ(Pointer(), (std::vector<std::string>{"-0.65,-0.3", "-0.6,-0.25", "-0.65,-0.2"}));
}

TEST_F(Overlay, ListRowsFollowTheLabyrinthCount)
{
    struct Case {
        const char* what;
        uint32_t count;
        uint32_t scroll;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"three labyrinths, three rows", 3, 0, {"l0.bmp", "l1.bmp", "l2.bmp"}},
        {"none: no row", 0, 0, {}},
        {"a window reaching past the end stops at the last", 6, 3, {"l3.bmp", "l4.bmp", "l5.bmp"}},
        {"a window wholly past the end shows nothing", 3, 200, {}},
    };
    game.flow.screen = SCREEN_LIST;
    for (const Case& c : cases) {
        // The list is rebuilt from empty for each case, so no case keeps the previous one's paths.
        game.labyrinthList.count = 0;
        for (uint32_t k = 0; k < c.count; ++k) {
            char path[32];
            std::snprintf(path, sizeof path, "Labyrinths\\l%u.bmp", k);
            AddLabyrinth(path);
        }
        game.flow.menu.listScroll = c.scroll;
        GlFakeReset();
        DrawOverlay(game);
        EXPECT_EQ(Texts(), c.texts) << c.what;
        // Even with no row to show, the pointer is still drawn at the cursor.
        EXPECT_EQ(Pointer().size(), 3u) << c.what << ": the pointer is always drawn";
    }
}

TEST_F(Overlay, NamesAreShownWithoutTheFolder)
{
    struct Case {
        const char* what;
        const char* folder;
        const char* path;
        const char* shown;
    };
    // The folder's length is cut from the front ("L\\" takes two characters off); when the folder
    // does not fit the path, the name after the last '\\' or '/' is shown.
    const Case cases[] = {
        {"default folder", "Labyrinths\\", "Labyrinths\\a.bmp", "a.bmp"},
        {"a percent sign stays as it is", "Labyrinths\\", "Labyrinths\\100%s %d%%.bmp", "100%s %d%%.bmp"},
        {"the folder's length now, not the list's", "L\\", "Labyrinths\\a.bmp", "byrinths\\a.bmp"},
        {"empty folder", "", "maze.png", "maze.png"},
        {"folder longer than the path: its file name", "Some\\much\\longer\\folder\\", "Labs\\b.bmp", "b.bmp"},
        {"folder as long as the path: its file name", "Labs\\x.bmp", "Labs/c.bmp", "c.bmp"},
        {"no separator at all: the whole path", "A much longer folder\\", "d.bmp", "d.bmp"},
    };
    for (const Case& c : cases) {
        // Folder and path are set per case, and both the list and the solved screen must show the
        // same name.
        std::snprintf(game.settings.labyrinthsFolder, FOLDER_SIZE, "%s", c.folder);
        game.labyrinthList.count = 0;
        AddLabyrinth(c.path);

        game.flow.screen = SCREEN_LIST;
        GlFakeReset();
        DrawOverlay(game);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.shown}) << c.what << ", in the list";

        game.flow.screen = SCREEN_SOLVED;
        ASSERT_TRUE(SourceFromList(game.labyrinthList, game.settings, 0, game.flow.source));
        GlFakeReset();
        DrawOverlay(game);
        ASSERT_EQ(Texts().size(), 3u);
        EXPECT_EQ(Texts()[1], std::string("Labyrinth: ") + c.shown) << c.what << ", when solved";
    }
}

// A path slot filled to the last byte without its NUL must not be read past.
TEST_F(Overlay, UnterminatedPathIsNotReadPastItsSlot)
{
    game.labyrinthList.count = 1;
    // Slot 0 has no NUL at all, and the 'q's right after it in slot 1 show up in a text if the
    // overlay reads past the slot.
    std::memset(game.labyrinthList.paths[0], 'z', LABYRINTH_PATH_SIZE);
    std::memset(game.labyrinthList.paths[1], 'q', LABYRINTH_PATH_SIZE);
    game.flow.screen = SCREEN_LIST;
    DrawOverlay(game);
    for (const std::string& text : Texts()) EXPECT_EQ(text.find('q'), std::string::npos);
}

TEST_F(Overlay, AFailedLoadIsToldInTheMenuAndTheListBelowTheirRows)
{
    // snprintf turns "%%" into one '%', so the overlay must print the message as text and not as a
    // format.
    std::snprintf(game.flow.message.text, sizeof game.flow.message.text, "Cannot load 100%%.png: no open cell");
    for (bool list : {false, true}) {
        game.flow.screen = list ? SCREEN_LIST : SCREEN_MAIN_MENU;
        GlFakeReset();
        DrawOverlay(game);
        const std::vector<Shown> shown = ShownTexts();
        const Shown message = {"-2.2,-0.9", "Cannot load 100%.png: no open cell"};
        EXPECT_NE(std::find(shown.begin(), shown.end(), message), shown.end()) << (list ? "list" : "main menu");
    }
    // The solved screen shows no load message, even with one set.
    game.flow.screen = SCREEN_SOLVED;
    GlFakeReset();
    DrawOverlay(game);
    for (const std::string& text : Texts()) EXPECT_EQ(text.find("Cannot load"), std::string::npos) << text;
    // Cleared before the next test reads the shared game.
    game.flow.message.text[0] = '\0';
}

// A reload that fails in play is told over the scene, with nothing of the
// scene's light, fog, depth or texture on the text, and the state put back.
TEST_F(Overlay, AFailedReloadIsToldOverTheScene)
{
    game.flow.screen = SCREEN_PLAY;
    GlFakeReset();
    DrawOverlay(game);
    // On the play screen with no message, not even the state change is made.
    EXPECT_TRUE(glCalls.empty()) << "no message, nothing drawn over play";

    std::snprintf(game.flow.message.text, sizeof game.flow.message.text, "Cannot load 07.png: no open cell");
    GlFakeReset();
    DrawOverlay(game);
    EXPECT_EQ(ShownTexts(), (std::vector<Shown>{{"-2.2,-0.9", "Cannot load 07.png: no open cell"}}));
    // The state is pushed and the scene's settings turned off before anything else is drawn.
    const std::vector<std::string> plain = {"glPushAttrib(8192)", "glDisable(2896)", "glDisable(2912)",
                                            "glDisable(2929)", "glDisable(3553)"};
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), glCalls.begin())) << "light, fog, depth and texture off";
    EXPECT_EQ(GlCallsStartingWith("glColor4f(0,0,0,0.5)").size(), 1u) << "a dark box behind it";
    EXPECT_EQ(glCalls.back(), "glPopAttrib()") << "and back on";
    game.flow.message.text[0] = '\0';
}

TEST_F(Overlay, BlankGlyphsBecomeAMoveByTheirAdvance)
{
    // A fake font of four glyphs: a space, a letter, a blank of odd width
    // (a no-break space) and another letter.
    const GlyphMetrics metrics[4] = {{true, 4.0f}, {false, 7.0f}, {true, 3.5f}, {false, 8.0f}};
    GlFakeReset();
    // Glyphs 0 and 2 are blank and get lists at 500 + 0 and 500 + 2, each a one-pixel bitmap that
    // moves by its advance; glyphs 1 and 3 get no call.
    RecordBlankGlyphs(500, metrics, 4);
    const std::vector<std::string> expected = {
        "glNewList(500,4864)", "glBitmap(1,1,0,0,4,0,bits)", "glEndList()",
        "glNewList(502,4864)", "glBitmap(1,1,0,0,3.5,0,bits)", "glEndList()",
    };
    EXPECT_EQ(glCalls, expected) << "inked glyphs keep the lists the font made";
}

// Names are UTF-8; the font has the Latin-1 glyphs, and one mark for the rest.
TEST(TextToLatin1, EachCharacterIsOneGlyph)
{
    const struct {
        const char* text;
        const char* glyphs;
    } cases[] = {
        {"maze.png", "maze.png"},
        {"\xC3\x89t\xC3\xA9.png", "\xC9t\xE9.png"},                           // Été: É and é are Latin-1
        {"\xE8\xBF\xB7\xE8\xB7\xAF.png", "??.png"},                           // 迷路: one mark each
        {"\xF0\x9F\x98\x80!", "?!"},                                             // four bytes, one mark
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                                       // the ends of Latin-1
        {"\xC2\x85", "?"},                                                         // a C1 control
        {"a\tb", "a?b"},                                                            // a C0 control
        {"caf\xE9", "caf\xE9"},                  // a Latin-1 name on disk: its bytes are its characters
        {"\xC3(", "\xC3("},                      // a lead byte without its follower
        {"\xE0\x80\xAF", "\xE0?\xAF"},          // an overlong '/' is no slash, byte by byte
        {"\xED\xA0\x80", "\xED\xA0?"},          // a lone surrogate, byte by byte
        {"\xE8\xBF", "\xE8\xBF"},               // cut short at the end
    };
    for (const auto& c : cases) {
        char out[64];
        // The count returned is the number of bytes written, and the NUL follows them, so strlen
        // agrees with it.
        const size_t count = TextToLatin1(c.text, out, sizeof out);
        EXPECT_EQ(std::string(out, count), std::string(c.glyphs)) << c.text;
        EXPECT_EQ(std::strlen(out), count);
    }
    char small[4];
    // A 4-byte buffer holds three glyphs and the NUL, so É, t and é are kept and ".png" is cut.
    EXPECT_EQ(TextToLatin1("\xC3\x89t\xC3\xA9.png", small, sizeof small), 3u) << "cut to fit, NUL kept";
    EXPECT_EQ(std::string(small), "\xC9t\xE9");
}

TEST_F(Overlay, TheFontIsRebuiltOnlyWhenItsHeightChanges)
{
    glWindow.fontCount = 0;
    // The second call at the same height builds nothing.
    FitTextHeight(12);
    FitTextHeight(12);
    EXPECT_EQ(GlCallsStartingWith("glGenLists").size(), 1u) << "one font for one height, however many frames ask";
    EXPECT_TRUE(GlCallsStartingWith("glDeleteLists").empty());
    // A new height deletes the old lists and then builds new ones into the same slot.
    FitTextHeight(24);
    EXPECT_EQ(GlCallsStartingWith("glDeleteLists").size(), 1u) << "the old font's lists go before the new one's";
    EXPECT_EQ(GlCallsStartingWith("glGenLists").size(), 2u);
    EXPECT_EQ(glWindow.fontCount, 1u) << "still one font: the text keeps its index";
    EXPECT_EQ(glWindow.textHeight, 24);
}

// A click on a row's text finds the row the overlay drew there, on every
// page of rows, at every text size, in a window of any size.
TEST_F(Overlay, AClickOnARowsTextFindsThatRow)
{
    // Every glyph advances 7 pixels, so each row's text has a known width for the clicks.
    for (float& advance : glWindow.glyphAdvances[0]) advance = 7.0f;
    for (const char* name : {"Labyrinths\\a.bmp", "Labyrinths\\b.bmp", "Labyrinths\\c.bmp"}) AddLabyrinth(name);
    const struct {
        int32_t width, height, text;
    } windows[] = {{640, 480, 12}, {640, 480, 24}, {1280, 1024, 26}};
    // Half the height seen at depth 6 through a 45-degree view, 6 * tan(22.5°) ≈ 2.485; widths are
    // that times 640 / 480.
    const double halfHeight = 6.0 * std::tan(22.5 * 3.14159265358979 / 180.0);
    for (const auto& w : windows) {
        glWindow.projectionWidth = w.width;
        glWindow.projectionHeight = w.height;
        glWindow.textHeight = w.text;
        for (GameScreen screen : {SCREEN_MAIN_MENU, SCREEN_LIST, SCREEN_OPTIONS, SCREEN_KEYS}) {
            game.flow.screen = screen;
            GlFakeReset();
            DrawOverlay(game);
            const std::vector<Shown> shown = ShownTexts();
            int32_t row = 0;
            for (const Shown& text : shown) {
                // Only texts that start at the first text's x are rows; the corner lines and the
                // like are skipped.
                if (text.at.substr(0, text.at.find(',')) != shown[0].at.substr(0, shown[0].at.find(','))) continue;
                const double x = std::stod(text.at), y = std::stod(text.at.substr(text.at.find(',') + 1));
                // Overlay units become pixels, 2 pixels right of the text's start and 3 above its
                // baseline: at 640 x 480, (-0.6, 0.1) lands at (264, 227).
                const int32_t px = int32_t(w.width / 2.0 * (1.0 + x / (halfHeight * 4.0 / 3.0))) + 2;
                const int32_t py = int32_t(w.height / 2.0 * (1.0 - y / halfHeight)) - 3;
                EXPECT_EQ(PageRowAt(game, px, py), row) << text.text << " at " << w.height << " lines, text " << w.text;
                // The window's right edge lies beyond every row's text, so no row is found there.
                EXPECT_EQ(PageRowAt(game, w.width - 2, py), -1) << "beyond the text of " << text.text;
                ++row;
            }
            EXPECT_GE(row, 3) << screen;
        }
    }
    for (GameScreen screen : {SCREEN_KEY_CARD, SCREEN_PLAY, SCREEN_SOLVED}) {
        game.flow.screen = screen;
        // These screens have no rows, so any point finds none.
        EXPECT_EQ(PageRowAt(game, 320, 240), -1) << "nothing to choose on screen " << screen;
    }
}

TEST_F(Overlay, NothingIsDrawnDuringPlay)
{
    game.flow.screen = SCREEN_PLAY;
    DrawOverlay(game);
    EXPECT_TRUE(glCalls.empty());
}

// A run shown the way says so; the attract mode's walk is named as such.
TEST_F(Overlay, AssistedRunsAndTheAutopilotAreToldApart)
{
    AddLabyrinth("Labyrinths\\first.bmp");
    ASSERT_TRUE(SourceFromList(game.labyrinthList, game.settings, 0, game.flow.source));
    game.flow.screen = SCREEN_SOLVED;
    game.flow.run.solveTimeMs = 61000;
    game.flow.run.assisted = true;
    GlFakeReset();
    DrawOverlay(game);
    ASSERT_GE(Texts().size(), 3u);
    // An assisted run's time has "  assisted" added after it.
    EXPECT_EQ(Texts()[2], "Time to solve: 1 mins 1 secs  assisted");
    game.flow.run.assisted = false;

    game.flow.screen = SCREEN_PLAY;
    game.flow.watching.active = true;
    for (const bool autopilot : {false, true}) {
        game.flow.watching.autopilot = autopilot;
        GlFakeReset();
        DrawOverlay(game);
        // With a watched run on screen, its label depends on autopilot, and the time is the run's
        // 61000 ms.
        EXPECT_EQ(Texts(), std::vector<std::string>{autopilot ? "Autopilot: 1 mins 1 secs" : "Best run: 1 mins 1 secs"});
    }
    game.flow.watching.active = game.flow.watching.autopilot = false;

    // The player's own time, when asked for, counted as the solved screen counts it;
    // a labyrinth without a goal to find says so beneath.
    game.options.showTimer = true;
    // The notice shows while the run time, 61000, is below noticeUntilMs, 61001; it sits at the
    // bottom and the timer at the top.
    game.flow.run.notice = "no goal cell";
    game.flow.run.noticeUntilMs = 61001;
    GlFakeReset();
    DrawOverlay(game);
    EXPECT_EQ(ShownTexts(), (std::vector<Shown>{{"-2.2,-0.9", "no goal cell"}, {"-2.2,1.9", "Time: 1 mins 1 secs"}}));
    // Once the time reaches noticeUntilMs the notice is no longer drawn and only the timer is
    // left.
    game.flow.run.solveTimeMs = 61001;
    GlFakeReset();
    DrawOverlay(game);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Time: 1 mins 1 secs"}) << "the notice's time is up";
}

}  // namespace
#endif
