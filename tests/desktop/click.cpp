// Test helper: clicks the first pointer button at a point of the screen
// through the X test extension (XTest), the way a user with a mouse would.
//
//   velk_click <x> <y>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velk_click <x> <y>\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  XTestFakeMotionEvent(d, -1, std::atoi(argv[1]), std::atoi(argv[2]), CurrentTime);
  XSync(d, False);
  usleep(100 * 1000);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XSync(d, False);
  usleep(50 * 1000);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
