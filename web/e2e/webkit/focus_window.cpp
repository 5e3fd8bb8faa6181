// The WebKitGTK lane's helper: gives the keyboard focus of the display in
// DISPLAY to the one browser window shown on it. With no window manager the
// X server's focus follows the pointer, which the WebDriver's own pointer
// does not move: a window the pointer happens not to be over takes its page's
// leaves of a field for a switch to another application. The pointer is
// parked in the screen's far corner, off the window, so that the focus comes
// from this helper alone; it is set on the window itself, which then keeps it
// wherever the pointer goes. Waits up to the given time for the window to
// show.
//
//   focus_window <milliseconds>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int failed_request = 0;

int note_error(Display*, XErrorEvent* error) {
  failed_request = error->request_code;
  return 0;
}

// The one shown top-level window that takes the focus (not a menu or a tooltip); 0 for none, or for several.
Window shown_window(Display* d) {
  Window root_return, parent_return;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count)) return 0;
  Window found = 0;
  int shown = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
        !attributes.override_redirect) {
      found = children[i];
      ++shown;
    }
  }
  if (children) XFree(children);
  return shown == 1 ? found : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: focus_window <milliseconds>\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "focus_window: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(note_error);
  const int width = DisplayWidth(d, DefaultScreen(d));
  const int height = DisplayHeight(d, DefaultScreen(d));
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, width - 1, height - 1);
  Window window = 0;
  for (long waited = 0; !(window = shown_window(d)) && waited < std::atol(argv[1]); waited += 20)
    usleep(20 * 1000);
  if (!window) {
    std::fprintf(stderr, "focus_window: no single shown window on the display\n");
    XCloseDisplay(d);
    return 1;
  }
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  Window focused = 0;
  int revert = 0;
  XGetInputFocus(d, &focused, &revert);
  XCloseDisplay(d);
  if (failed_request != 0 || focused != window) {
    std::fprintf(stderr, "focus_window: the focus did not go to the window (failed request %d)\n",
                 failed_request);
    return 1;
  }
  return 0;
}
