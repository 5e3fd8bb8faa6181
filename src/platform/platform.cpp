#include "platform/platform.hpp"

#include <unistd.h>

#include <thread>

namespace velk {

std::uint32_t Platform::process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::optional<std::filesystem::path> Platform::executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return path;
}

void Platform::sleep_for(std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); }

void Responder::resolve(Json value) {
  if (!answered_.test_and_set()) on_resolve(std::move(value));
}

void Responder::resolve_ordered(OrderedJson value) {
  if (!answered_.test_and_set()) on_resolve_ordered(std::move(value));
}

void Responder::resolve_text(JsonText value) {
  if (!answered_.test_and_set()) on_resolve_text(std::move(value));
}

void Responder::reject(std::string error) {
  if (!answered_.test_and_set()) on_reject(std::move(error));
}

bool Responder::answered() const { return answered_.test(); }

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace velk
