/* xpoke: does to a top-level X window what a person or a window manager
 * would, for trying the game under Xvfb (which has no window manager).
 *
 *   xpoke list                      top-level windows: id, name, geometry
 *   xpoke close NAME                the title bar's close button (WM_DELETE_WINDOW)
 *   xpoke resize NAME W H           the window dragged to W x H
 *   xpoke move X Y                  the pointer to (X, Y) on the screen
 *   xpoke click NAME X Y [BUTTON]   a button pressed and released at (X, Y) of the window
 *   xpoke key NAME KEYSYM           a key pressed and released (KEYSYM as X names it: Return, F4)
 *
 * NAME matches the start of the window's name. The pointer is moved for
 * real (XWarpPointer); buttons and keys are sent as events (XSendEvent),
 * since the server has no XTest headers here. Exit 1 when no window matches.
 *
 * Build: cc -O2 -o xpoke scripts/xpoke.c -lX11
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int window_name(Display* d, Window w, char* out, size_t size)
{
    out[0] = 0;
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(d, w, net_name, 0, 256, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        snprintf(out, size, "%s", (const char*)data);
        XFree(data);
        return 1;
    }
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
        snprintf(out, size, "%s", name);
        XFree(name);
        return 1;
    }
    return 0;
}

static Window find_window(Display* d, const char* want, int print)
{
    Window root = DefaultRootWindow(d), parent, *kids = NULL, found = 0;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &root, &parent, &kids, &n))
        return 0;
    for (unsigned int i = 0; i < n; ++i) {
        char name[512];
        if (!window_name(d, kids[i], name, sizeof name))
            continue;
        XWindowAttributes a;
        XGetWindowAttributes(d, kids[i], &a);
        if (print)
            printf("0x%lx \"%s\" %dx%d+%d+%d %s\n", kids[i], name, a.width, a.height, a.x, a.y,
                   a.map_state == IsViewable ? "shown" : "hidden");
        else if (want && strncmp(name, want, strlen(want)) == 0 && a.map_state == IsViewable)
            found = kids[i];
    }
    if (kids)
        XFree(kids);
    return found;
}

static int usage(void)
{
    fprintf(stderr, "usage: xpoke list | close NAME | resize NAME W H | move X Y | click NAME X Y [BUTTON] | "
                    "key NAME KEYSYM\n");
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xpoke: no X display\n");
        return 2;
    }
    const char* cmd = argv[1];
    int rc = 0;
    if (strcmp(cmd, "list") == 0) {
        find_window(d, NULL, 1);
    } else if (strcmp(cmd, "move") == 0 && argc == 4) {
        XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, atoi(argv[2]), atoi(argv[3]));
    } else if (argc >= 3) {
        Window w = find_window(d, argv[2], 0);
        if (!w) {
            fprintf(stderr, "xpoke: no shown window named %s\n", argv[2]);
            XCloseDisplay(d);
            return 1;
        }
        if (strcmp(cmd, "close") == 0) {
            XEvent e;
            memset(&e, 0, sizeof e);
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, w, False, NoEventMask, &e);
        } else if (strcmp(cmd, "resize") == 0 && argc == 5) {
            XResizeWindow(d, w, (unsigned)atoi(argv[3]), (unsigned)atoi(argv[4]));
        } else if (strcmp(cmd, "click") == 0 && argc >= 5) {
            const int x = atoi(argv[3]), y = atoi(argv[4]);
            const unsigned button = argc > 5 ? (unsigned)atoi(argv[5]) : 1;
            int rx, ry;
            Window child;
            XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
            XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, rx, ry);
            XSync(d, False);
            XEvent e;
            memset(&e, 0, sizeof e);
            e.xbutton.type = ButtonPress;
            e.xbutton.window = w;
            e.xbutton.root = DefaultRootWindow(d);
            e.xbutton.x = x, e.xbutton.y = y, e.xbutton.x_root = rx, e.xbutton.y_root = ry;
            e.xbutton.button = button;
            e.xbutton.same_screen = True;
            XSendEvent(d, w, True, ButtonPressMask, &e);
            XSync(d, False);
            e.xbutton.type = ButtonRelease;
            e.xbutton.state = Button1Mask << (button - 1);
            XSendEvent(d, w, True, ButtonReleaseMask, &e);
        } else if (strcmp(cmd, "key") == 0 && argc == 4) {
            const KeySym sym = XStringToKeysym(argv[3]);
            if (sym == NoSymbol) {
                fprintf(stderr, "xpoke: no key named %s\n", argv[3]);
                rc = 2;
            } else {
                XEvent e;
                memset(&e, 0, sizeof e);
                e.xkey.type = KeyPress;
                e.xkey.window = w;
                e.xkey.root = DefaultRootWindow(d);
                e.xkey.keycode = XKeysymToKeycode(d, sym);
                e.xkey.same_screen = True;
                XSendEvent(d, w, True, KeyPressMask, &e);
                XSync(d, False);
                e.xkey.type = KeyRelease;
                XSendEvent(d, w, True, KeyReleaseMask, &e);
            }
        } else {
            rc = usage();
        }
    } else {
        rc = usage();
    }
    XSync(d, False);
    XCloseDisplay(d);
    return rc;
}
