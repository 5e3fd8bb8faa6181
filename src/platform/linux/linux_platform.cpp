#include "platform/linux/linux_platform.hpp"
namespace velk { std::unique_ptr<Platform> make_linux_platform() { return nullptr; } }
