#pragma once
// The desktop platform on Linux: GTK 3 windows holding WebKitGTK web views
// that show the embedded interface through the "velk" URI scheme.
#include <memory>

#include "platform/platform.hpp"

namespace velk {

std::unique_ptr<Platform> make_linux_platform();

}  // namespace velk
