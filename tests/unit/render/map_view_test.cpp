// The map's revealed cells and its drawing, through the recording GL stand-in.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/settings.h"
#include "game/walked_map.h"
#include "render/gl_window.h"
#include "render/map_view.h"
#include "support/gl_fake.h"
#include "support/test_grid.h"

namespace {

// One game state is shared by every test here; SetUp resets it, and TearDown leaves no grid
// pointer or shown map behind for the next test.
Game game;

class Map : public ::testing::Test {
protected:
    // Start hands this grid's rows to game.labyrinth through Set, so the labyrinth's cells are
    // only meaningful while this fixture lives.
    TestGrid grid;

    void SetUp() override
    {
        ResetGameState(game);
        // The drawing tests work from these numbers: the map's side is half the height, 480 / 2 =
        // 240 pixels.
        glWindow.projectionWidth = 640;   // the standard window
        glWindow.projectionHeight = 480;
        GlFakeReset();
        // DrawMap draws nothing unless the map is shown on the play screen, as
        // NothingIsDrawnUnlessAskedForDuringPlay checks, so every test starts from the case that
        // draws.
        game.map.mapShown = true;
        game.flow.screen = SCREEN_PLAY;
    }
    void TearDown() override
    {
        // The labyrinth is emptied before the walked map is reset, so that reset works against a
        // zero-sized labyrinth rather than against cells belonging to this fixture's grid.
        game.labyrinth.grid.cells = nullptr;
        game.labyrinth.grid.width = game.labyrinth.grid.height = 0;
        ResetWalkedMap(game.map, game.labyrinth);
        game.map.mapShown = false;
    }
    void Start(const std::vector<std::string>& rows)
    {
        // The grid is set before ResetWalkedMap, so the walked map is reset against the labyrinth
        // just built and not the previous one.
        grid.Set(game.labyrinth, rows);
        ResetWalkedMap(game.map, game.labyrinth);
    }
    // The map's picture as text, top row first: '#' wall, '.' walked,
    // 'G' goal, ' ' not shown.
    std::vector<std::string> Picture()
    {
        // Earlier calls are cleared so that the one glDrawPixels found belongs to this draw.
        GlFakeReset();
        DrawMap(game);
        std::vector<std::string> rows;
        const std::vector<std::string> drawn = GlCallsStartingWith("glDrawPixels(");
        // Anything other than exactly one pixel draw gives an empty picture, which the hint test
        // uses to see that nothing was drawn.
        if (drawn.size() != 1) return rows;
        int across = 0;
        // The first argument is the image width; the map image is square (e.g.
        // "glDrawPixels(3,3,...)"), so it is also the row count.
        std::sscanf(drawn[0].c_str(), "glDrawPixels(%d", &across);
        // Rows are read from the last to the first because glDrawPixels lays its first row at the
        // bottom, while the picture lists the top row first.
        for (int r = across - 1; r >= 0; --r) {
            std::string row;
            for (int c = 0; c < across; ++c) {
                // Four bytes per pixel; p[0], p[1] and p[2] are the first three channels.
                const unsigned char* p = lastDrawnPixels + (size_t(r) * across + c) * 4;
                // The goal is tested first because its first channel is 0, which none of the later
                // tests match; 'H' marks hint cells.
                row += p[1] == 200 && p[0] == 0 ? 'G'
                       : p[2] == 178           ? 'H'
                       : p[0] == 220           ? '#'
                       : p[0] == 90            ? '.'
                                               : ' ';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(Map, ShowsWalkedCellsTheirWallsAndGoalsSeenAlongAnOpenLine)
{
    // Five rows in a seven-wide picture are centred: (7 - 5) / 2 = 1 blank row above, so labyrinth
    // row 0 is picture row 1.
    Start({"wwwwwww",
           "wsf.fgw",
           "wfwwwfw",
           "wfffwgw",
           "wwwwwww"});
    // Arguments are row, then column: walking (1, 1) reveals that cell and the walls next to it,
    // but not the open cell (2, 1) below it.
    NoteWalkedCell(game.map, game.labyrinth, 1, 1);
    // Seven cells across for a 7 x 5 labyrinth, centred: a blank row above and below.
    EXPECT_EQ(Picture(), (std::vector<std::string>{"       ",
                                                   "###    ",
                                                   "#.   G ",   // seen along row 1, over open cells
                                                   "# #    ",
                                                   "       ",
                                                   "       ",
                                                   "       "}));
    // Walking down column 1 and then right along row 3 reveals their walls, which closes off rows
    // 2 to 4 at the left.
    NoteWalkedCell(game.map, game.labyrinth, 2, 1);
    NoteWalkedCell(game.map, game.labyrinth, 3, 1);
    NoteWalkedCell(game.map, game.labyrinth, 3, 2);
    EXPECT_EQ(Picture(), (std::vector<std::string>{"       ",
                                                   "###    ",
                                                   "#.   G ",
                                                   "#.##   ",
                                                   "#..    ",   // the goal behind the wall at (3, 4) stays hidden
                                                   "####   ",
                                                   "       "}));
    // The goal at (3, 5) has the wall at (3, 4) between it and the walked cells, so it is not
    // seen; the one at (1, 5) was seen along row 1.
    EXPECT_FALSE(GoalSeen(game.map, game.labyrinth, 3, 5));
    EXPECT_TRUE(GoalSeen(game.map, game.labyrinth, 1, 5));

    // Starting again forgets it all.
    ResetWalkedMap(game.map, game.labyrinth);
    // After the reset both the walked cells and the seen goals are gone.
    EXPECT_FALSE(WasWalked(game.map, game.labyrinth, 1, 1));
    EXPECT_FALSE(GoalSeen(game.map, game.labyrinth, 1, 5));
}

TEST_F(Map, NothingIsDrawnUnlessAskedForDuringPlay)
{
    Start({"sg"});
    // Each of the two conditions alone is enough to stop any GL call.
    game.map.mapShown = false;
    DrawMap(game);
    EXPECT_TRUE(glCalls.empty());
    game.map.mapShown = true;
    game.flow.screen = SCREEN_MAIN_MENU;
    DrawMap(game);
    EXPECT_TRUE(glCalls.empty());
}

TEST_F(Map, FitsAQuarterOfTheWindowAndLeavesGlAsItWas)
{
    Start({"sfg"});
    NoteWalkedCell(game.map, game.labyrinth, 0, 0);
    // Worked numbers: the map is 480 / 2 = 240 pixels, so each of 3 cells is 80 pixels, and it is
    // placed at 640 - 240 - 8 = 392 and 480 - 240 - 8 = 232, which leaves an 8-pixel margin.
    DrawMap(game);
    // Three cells across, each (480 / 2) / 3 = 80 pixels, in the top-right corner.
    const std::vector<std::string> expected = {
        "glPushAttrib(24576)", "glDisable(3553)", "glDisable(2896)", "glDisable(2912)", "glDisable(2929)",
        "glDisable(2884)", "glMatrixMode(5889)", "glPushMatrix()", "glLoadIdentity()",
        "glOrtho(0,640,0,480,-1,1)", "glMatrixMode(5888)", "glPushMatrix()", "glLoadIdentity()",
        "glRasterPos2f(392,232)", "glPixelZoom(80,80)", "glDrawPixels(3,3,6408,5121)", "glPixelZoom(1,1)"};
    // Checked first so that the slice below cannot run past the recorded calls.
    ASSERT_GE(glCalls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(glCalls.begin(), glCalls.begin() + expected.size()), expected);

    // Full screen: the client area's corner, not the window's the settings keep.
    glWindow.projectionWidth = 1600;
    // The same layout at 1600 x 1200: 1200 / 2 / 3 = 200 per cell, 1600 - 600 - 8 = 992 and 1200 -
    // 600 - 8 = 592.
    glWindow.projectionHeight = 1200;
    GlFakeReset();
    DrawMap(game);
    EXPECT_EQ(GlCallsStartingWith("glOrtho(")[0], "glOrtho(0,1600,0,1200,-1,1)");
    EXPECT_EQ(GlCallsStartingWith("glRasterPos2f(")[0], "glRasterPos2f(992,592)");
    EXPECT_EQ(GlCallsStartingWith("glPixelZoom(")[0], "glPixelZoom(200,200)");
    // Put back for later tests; the tail check below still reads the calls recorded from the 1600
    // x 1200 draw.
    glWindow.projectionWidth = 640;
    glWindow.projectionHeight = 480;
    const std::vector<std::string> tail = {"glPopMatrix()", "glMatrixMode(5889)", "glPopMatrix()",
                                           "glMatrixMode(5888)", "glPopAttrib()"};
    // The matrices and attributes are popped in the reverse order of their pushes, so GL ends as
    // it was before the map.
    EXPECT_EQ(std::vector<std::string>(glCalls.end() - tail.size(), glCalls.end()), tail);
}

TEST_F(Map, ThePointerShowsWhereThePlayerLooks)
{
    Start({"sfg"});
    // The centre of the middle cell is 392 + 80 * 1.5 = 512 across; the pointer's tip lies 66
    // pixels from there: 352 + 66 = 418 at yaw 0, and 512 - 66 = 446 at yaw 90.
    game.player.playerX = 1.0f;   // the middle cell: 392 + 80 * 1.5 = 512, 232 + 240 - 80 * 1.5 = 352 on screen
    game.player.playerZ = 0.0f;
    struct Case {
        float yaw;
        const char* tip;
    };
    const Case cases[] = {
        {0.0f, "glVertex2f(512,418)"},     // up the map, towards lower rows
        {90.0f, "glVertex2f(446,352)"},    // turned left
        {-90.0f, "glVertex2f(578,352)"},   // turned right
    };
    for (const Case& c : cases) {
        game.player.yaw = c.yaw;
        GlFakeReset();
        DrawMap(game);
        const std::vector<std::string> vertices = GlCallsStartingWith("glVertex2f(");
        // The pointer is a triangle drawn twice, filled and then as an outline, and its first
        // vertex is the tip.
        ASSERT_EQ(vertices.size(), 6u) << "filled, then its edge";
        EXPECT_EQ(vertices[0], c.tip) << c.yaw;
    }
}

TEST_F(Map, ScrollsWithThePlayerOnALargeLabyrinth)
{
    // All open cells, so walking a row reveals no walls around it; row 149 stays blank.
    std::vector<std::string> rows(300, std::string(300, 'f'));
    Start(rows);
    for (int32_t column = 0; column < 300; ++column) NoteWalkedCell(game.map, game.labyrinth, 150, column);
    game.player.playerZ = 150.0f;
    // At x 0 and 299 the player's row still fills all 25 columns, so the view stops at the
    // labyrinth's sides rather than showing blank cells beyond them.
    for (float x : {0.0f, 150.0f, 299.0f}) {
        game.player.playerX = x;
        const std::vector<std::string> picture = Picture();
        ASSERT_EQ(picture.size(), 25u) << "a view of 25 cells across";
        EXPECT_EQ(picture[12], std::string(25, '.')) << "the player's row in the middle, at x " << x;
        EXPECT_EQ(picture[11], std::string(25, ' '));
    }
    // Near the top edge the view stops at the labyrinth's first row.
    game.player.playerZ = 3.0f;
    NoteWalkedCell(game.map, game.labyrinth, 0, 0);
    game.player.playerX = 0.0f;
    // With z 3 and x 0 the view is held against row 0 and column 0, so cell (0, 0) is the
    // picture's top-left cell.
    EXPECT_EQ(Picture()[0][0], '.');
}

// The map keeps its bits in tiles of 64 x 64 cells: a cell on either side of
// a tile's edge, and in the part tiles at the right and the bottom, is its own.
TEST_F(Map, CellsOnEitherSideOfATileEdgeAreKeptApart)
{
    // 70 x 130 gives one full and one partial tile down (64 + 6) and two full tiles and a partial
    // one across (64 + 64 + 2).
    std::vector<std::string> rows(70, std::string(130, 'f'));
    rows[69][129] = 'g';
    Start(rows);
    const int32_t walked[][2] = {{0, 63}, {0, 64}, {63, 0}, {64, 129}, {69, 128}};
    // The walked cells straddle column 63/64 and row 63/64, and lie in the partial tiles at the
    // right and the bottom.
    for (const auto& cell : walked) NoteWalkedCell(game.map, game.labyrinth, cell[0], cell[1]);
    for (int32_t r = 0; r < 70; ++r) {
        for (int32_t c = 0; c < 130; ++c) {
            bool noted = false;
            // A cell counts as walked only if it is one of the five noted, so a bit leaking into a
            // neighbour on either side of a tile edge fails here.
            for (const auto& cell : walked) noted = noted || (cell[0] == r && cell[1] == c);
            EXPECT_EQ(WasWalked(game.map, game.labyrinth, r, c), noted) << r << ", " << c;
        }
    }
    // The goal in the bottom-right partial tile is seen from its neighbour (69, 128); that
    // neighbour is not a goal itself, so GoalSeen is false for it.
    EXPECT_TRUE(GoalSeen(game.map, game.labyrinth, 69, 129));
    EXPECT_FALSE(GoalSeen(game.map, game.labyrinth, 69, 128));
}

// H marks the way ahead over cells the map does not know yet, and brings
// the map up while it lasts; the ghost is a translucent square.
TEST_F(Map, TheHintShowsTheWayAndTheGhostItsPlace)
{
    Start({"wwwww", "wsffw", "wwwfw", "wgffw", "wwwww"});
    game.player = Player{1.0f, 1.0f, 0.0f, 0.0f};
    NoteWalkedCell(game.map, game.labyrinth, 1, 1);
    game.map.mapShown = false;
    // Hint cells are row, column pairs, matching the 'H' at (1, 2), (1, 3) and (2, 3) in the
    // picture below.
    game.flow.run.hint.cells = {{1, 2}, {1, 3}, {2, 3}};
    game.flow.run.hint.untilTick = 10;
    // Tick 3 is before untilTick 10, so the hint is live; a 5 x 5 labyrinth fills the five-cell
    // picture with no blank rows.
    game.flow.run.ticks = 3;
    const std::vector<std::string> hinted = {"###  ", "#.HH ", "###H ", "     ", "     "};
    EXPECT_EQ(Picture(), hinted) << "shown though the map is hidden";
    // At ticks equal to untilTick the hint has ended, and with the map hidden nothing is drawn.
    game.flow.run.ticks = 10;
    EXPECT_TRUE(Picture().empty()) << "gone after its time, with the map it brought";

    game.map.mapShown = true;
    // The ghost has one recorded tick to follow, so only the ghost option is left to decide
    // whether it is drawn.
    game.flow.run.ghost.best.ticks.assign(1, TickInput{0, 0, 0, 0.15});
    game.flow.run.ghost.pose = Player{3.0f, 3.0f, 0.0f, 0.0f};
    Picture();
    EXPECT_TRUE(GlCallsStartingWith("glColor4f").empty()) << "the ghost is off by default";
    game.options.ghost = true;
    Picture();
    EXPECT_EQ(GlCallsStartingWith("glColor4f(").size(), 1u);
    EXPECT_EQ(GlCallsStartingWith("glBlendFunc(770,771)").size(), 1u);
    EXPECT_EQ(glCalls.back(), "glPopAttrib()") << "the blending goes with the map";
}

}  // namespace
#endif
