// Test helper: gives the keyboard focus to the top-level window of the given
// title and types keys into it through the X test extension (XTest), the way
// a user at the keyboard would. Each argument after the title is one key:
// a single character, or an X key name such as "Return" or "Tab".
//
//   velk_type_keys <window title> <key>...
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The first viewable window below `parent` whose name is `title`.
Window find_window(Display* d, Window parent, const char* title) {
  Window root_return, parent_return;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(d, children[i], &name) && name && std::strcmp(name, title) == 0 &&
        XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
      found = children[i];
    if (name) XFree(name);
    if (!found) found = find_window(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

bool type_key(Display* d, const char* key) {
  KeySym sym =
      std::strlen(key) == 1 ? static_cast<KeySym>(static_cast<unsigned char>(key[0])) : XStringToKeysym(key);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (code == 0) {
    std::fprintf(stderr, "velk_type_keys: no key for \"%s\"\n", key);
    return false;
  }
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XSync(d, False);
  usleep(60 * 1000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: velk_type_keys <window title> <key>...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  Window target = find_window(d, DefaultRootWindow(d), argv[1]);
  if (!target) {
    std::fprintf(stderr, "velk_type_keys: no window titled \"%s\"\n", argv[1]);
    return 1;
  }
  XWindowAttributes attributes;
  XGetWindowAttributes(d, target, &attributes);
  // The pointer over the window too: without a window manager some toolkits
  // follow the pointer for the focus.
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, target, DefaultRootWindow(d), attributes.width / 2, attributes.height / 2, &x, &y,
                        &child);
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XSetInputFocus(d, target, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  usleep(200 * 1000);
  bool ok = true;
  for (int i = 2; i < argc && ok; ++i) ok = type_key(d, argv[i]);
  XCloseDisplay(d);
  return ok ? 0 : 1;
}
