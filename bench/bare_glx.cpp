// The least a GLX program does before its first picture, the bar the game's
// start-up is measured against: a window of the game's standard size with the
// visual the game asks for, a context, one cleared frame swapped and finished.
// It says "drawn" on its output then, and ends.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

static Bool IsMapNotify(Display*, XEvent* event, XPointer target)
{
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(target);
}

int main()
{
    // A display that has just let a client go can refuse the next one for a
    // moment: ask again, as the game does.
    Display* display = XOpenDisplay(nullptr);
    for (int attempt = 0; !display && attempt < 10; ++attempt) {
        usleep(100000);
        display = XOpenDisplay(nullptr);
    }
    if (!display) return 1;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) return 1;
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes windowAttributes = {};
    windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    windowAttributes.event_mask = StructureNotifyMask | ExposureMask;
    Window window = XCreateWindow(display, root, 0, 0, 640, 480, 0, visual->depth, InputOutput, visual->visual,
                                  CWColormap | CWEventMask, &windowAttributes);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    if (!context || !glXMakeCurrent(display, window, context)) return 1;
    XMapRaised(display, window);
    XEvent mapped;
    XIfEvent(display, &mapped, IsMapNotify, reinterpret_cast<XPointer>(&window));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glXSwapBuffers(display, window);
    glFinish();
    std::puts("drawn");
    std::fflush(stdout);
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
