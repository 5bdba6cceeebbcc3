/*
 * Checks the OpenGL window helpers against a fake GL layer that records each call as text in
 * glCalls. The checks cover extension lookup across both the GL list and the window system's list,
 * projection setup from the view shape and window size, and the stored class name and position.
 * Every test that uses the fake is built only off Windows. Tests that change the fake's extension
 * lists or the view shape reset them before they end, so later tests start from the defaults.
 */
#include <gtest/gtest.h>

#include "render/gl_window.h"

#ifndef _WIN32
#include "null/null_platform.h"
#include "support/gl_fake.h"

// Each case asks for a name and expects a match only when it is a whole blank-separated entry. A
// prefix, a suffix or two entries joined by a blank never match.
TEST(GlWindow, HasGlExtensionMatchesWholeNamesOnly)
{
    GlFakeSetExtensions("GL_ARB_multitexture GL_EXT_abgr WGL_EXT_swap_control_tear GL_EXT_fog_coord");
    struct Case { const char* name; bool listed; };
    const Case cases[] = {
        {"GL_ARB_multitexture", true},      // first in the string
        {"GL_EXT_fog_coord", true},         // last in the string
        {"GL_EXT_abgr", true},
        {"WGL_EXT_swap_control", false},    // only the start of a longer name
        {"EXT_abgr", false},                // only the end of a longer name
        {"GL_EXT", false},
        {"", false},
        {"GL_EXT_abgr GL_EXT_fog_coord", false},   // a blank is never part of a name
    };
    for (const Case& c : cases) EXPECT_EQ(HasGlExtension(c.name), c.listed) << c.name;

    // Here "GL_a" first appears only as the start of the longer entry "GL_aGL_a", and no whole
    // entry follows, so the lookup must not accept that partial hit.
    GlFakeSetExtensions("GL_aGL_a GL_b");
    EXPECT_FALSE(HasGlExtension("GL_a"));
    // The first hit sits at the end of "GL_xGL_a", which does not count, so the lookup has to keep
    // searching past it to reach the whole "GL_a" entry after the blank.
    GlFakeSetExtensions("GL_xGL_a GL_a");
    EXPECT_TRUE(HasGlExtension("GL_a"));
    // A null extension string counts as an empty list.
    GlFakeSetExtensions(nullptr);
    EXPECT_FALSE(HasGlExtension("GL_a"));
    GlFakeReset();
}

TEST(GlWindow, SwapControlIsFoundInTheWindowSystemsListToo)
{
    // Many drivers list WGL extensions only through wglGetExtensionsString.
    GlFakeSetExtensions("GL_ARB_multitexture");
    // In the window system's list, "WGL_EXT_swap_control_tear" must not count as
    // "WGL_EXT_swap_control", the same whole-name rule as in the GL list.
    NullWindowSetExtensions("WGL_ARB_pixel_format WGL_EXT_swap_control_tear");
    EXPECT_FALSE(HasGlExtension("WGL_EXT_swap_control"));
    NullWindowSetExtensions("WGL_ARB_pixel_format WGL_EXT_swap_control");
    EXPECT_TRUE(HasGlExtension("WGL_EXT_swap_control"));
    EXPECT_TRUE(HasGlExtension("GL_ARB_multitexture"));
    GlFakeSetExtensions(nullptr);
    // The window system's list is still searched when the GL list is null.
    EXPECT_TRUE(HasGlExtension("WGL_EXT_swap_control"));
    NullWindowSetExtensions(nullptr);
    EXPECT_FALSE(HasGlExtension("WGL_EXT_swap_control"));
    GlFakeReset();
}

// The player's field of view and picture shape; the last size is fitted again
// at once when they change, and a minimised window falls back on 4:3.
TEST(GlWindow, ProjectionFollowsTheViewShape)
{
    struct Case {
        double fieldOfView;
        bool keepAspect;
        int32_t width, height;
        const char* perspective;
    };
    // With keepAspect false the aspect stays 4:3 whatever the size. With it true the aspect is
    // width over height: 800/400 gives 2 and 1920/1080 gives 1.777. A height of 0 falls back to
    // 4:3.
    const Case cases[] = {
        {45, false, 800, 400, "gluPerspective(45,1.3333333333333333,"},
        {90, false, 800, 400, "gluPerspective(90,1.3333333333333333,"},
        {45, true, 800, 400, "gluPerspective(45,2,"},
        {110, true, 1920, 1080, "gluPerspective(110,1.7777777777777777,"},
        {45, true, 800, 0, "gluPerspective(45,1.3333333333333333,"},
    };
    for (const Case& c : cases) {
        // The size is set first so that SetViewShape has a last size to refit. The fake is then
        // cleared so only SetViewShape's own calls are counted.
        ResizeProjection(c.width, c.height);
        GlFakeReset();
        SetViewShape(c.fieldOfView, c.keepAspect);
        EXPECT_EQ(GlCallsStartingWith(c.perspective).size(), 1u) << c.perspective;
        GlFakeReset();
        // A later resize must keep the shape that was set, not fall back to the default.
        ResizeProjection(c.width, c.height);
        EXPECT_EQ(GlCallsStartingWith(c.perspective).size(), 1u) << c.perspective << " after a resize";
    }
    // Puts the default shape back for the tests that follow.
    SetViewShape(45.0, false);
    GlFakeReset();
}

TEST(GlWindow, ProjectionIsFourByThreeByDefault)
{
    GlFakeReset();
    ResizeProjection(800, 400);
    const std::vector<std::string> expected = {
        "glViewport(0,0,800,400)", "glMatrixMode(5889)", "glLoadIdentity()",
        "gluPerspective(45,1.3333333333333333,0.10000000149011612,10)", "glMatrixMode(5888)"};
    EXPECT_EQ(glCalls, expected);

    GlFakeReset();
    // A zero size still sets the viewport first. The projection then takes the minimised 4:3
    // fallback.
    ResizeProjection(0, 0);
    EXPECT_EQ(glCalls.front(), "glViewport(0,0,0,0)");

    GlFakeReset();
    // With a near plane of 0 the projection is a flat glOrtho over the window's pixels, and the
    // expected calls contain no glViewport.
    ResizeProjection(320, 200, 0.0, 10.0);
    const std::vector<std::string> flat = {"glMatrixMode(5889)", "glLoadIdentity()", "glOrtho(0,320,0,200,-1,1)",
                                           "glMatrixMode(5888)"};
    EXPECT_EQ(glCalls, flat);
}
#endif

// Built on every platform, since it only reads back glWindow's fields.
TEST(GlWindow, ClassNameAndPositionAreStored)
{
    SetClassName("Quorvel");
    EXPECT_STREQ(glWindow.className, "Quorvel");
    // 65535 must come back unchanged, so the position is not cut down to a smaller type.
    StoreWindowPosition(65535, 12);
    EXPECT_EQ(glWindow.positionX, 65535);
    EXPECT_EQ(glWindow.positionY, 12);
    StoreWindowPosition(0, 0);
}
