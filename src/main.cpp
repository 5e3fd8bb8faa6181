/*
 * Hands velk::run a platform factory: the GTK Linux one when VELK_HAVE_GTK is defined, else the
 * headless one.
 */
#include "app/startup.hpp"

#ifdef VELK_HAVE_GTK
#include "platform/linux/linux_platform.hpp"
#else
#include "platform/headless/process_platform.hpp"
#endif

int main() {
#ifdef VELK_HAVE_GTK
  return velk::run([] { return velk::make_linux_platform(); });
#else
  return velk::run([] { return velk::make_headless_platform(); });
#endif
}
