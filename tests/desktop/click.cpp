// Test helper: clicks a pointer button at a point of the screen through the
// X test extension (XTest), the way a user with a mouse would: the first
// button by default; buttons 4 to 7 are the wheel's steps (up, down, left,
// right), given as many times as asked.
//
//   velk_click <x> <y> [button] [times]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: velk_click <x> <y> [button times]\n");
    return 2;
  }
  const unsigned button = argc == 5 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
  const int times = argc == 5 ? std::atoi(argv[4]) : 1;
  if (button < 1 || button > 7 || times < 1) {
    std::fprintf(stderr, "velk_click: button 1 to 7, at least once\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  XTestFakeMotionEvent(d, -1, std::atoi(argv[1]), std::atoi(argv[2]), CurrentTime);
  XSync(d, False);
  usleep(100 * 1000);
  for (int i = 0; i < times; ++i) {
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XSync(d, False);
    usleep(50 * 1000);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XSync(d, False);
    if (i + 1 < times) usleep(20 * 1000);
  }
  XCloseDisplay(d);
  return 0;
}
