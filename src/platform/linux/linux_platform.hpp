#pragma once
#include <memory>

#include "platform/platform.hpp"

namespace velk {
std::unique_ptr<Platform> make_linux_platform();
}
