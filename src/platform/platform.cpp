#include "platform/platform.hpp"

namespace velk {

void Responder::resolve(Json value) {
  if (!answered_.test_and_set()) on_resolve(std::move(value));
}

void Responder::resolve_ordered(OrderedJson value) {
  if (!answered_.test_and_set()) on_resolve_ordered(std::move(value));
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
