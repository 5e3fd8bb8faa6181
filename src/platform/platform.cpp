/*
 * Linux helpers of Platform (process id, executable path, sleeping), the once-only answering of a
 * Responder, and two text helpers for the bridge. Each public answer method of Responder shares
 * one atomic flag, so whichever of resolve, resolve_ordered, resolve_bytes or reject comes first
 * calls its hook and every later answer is dropped.
 */
#include "platform/platform.hpp"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <thread>

namespace velk {

std::uint32_t Platform::process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::optional<std::filesystem::path> Platform::executable_path() {
  std::error_code ec;
  // The kernel's /proc/self/exe link names the running binary; any read error gives nullopt
  // instead of throwing.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return path;
}

void Platform::sleep_for(std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); }

void Responder::resolve(Json value) {
  // test_and_set is atomic, so two threads answering the same call still reach only one hook.
  if (!answered_.test_and_set()) on_resolve(std::move(value));
}

void Responder::resolve_ordered(OrderedJson value) {
  if (!answered_.test_and_set()) on_resolve_ordered(std::move(value));
}

void Responder::resolve_bytes(ByteArray value) {
  if (!answered_.test_and_set()) on_resolve_bytes(std::move(value));
}

void Responder::reject(std::string error) {
  if (!answered_.test_and_set()) on_reject(std::move(error));
}

bool Responder::answered() const { return answered_.test(); }

namespace {

// The decimal text of each byte value, built once.
struct ByteTexts {
  // Four chars hold up to three digits and snprintf's NUL; length leaves the NUL out, so 200 gives
  // "200" and length 3.
  std::array<std::array<char, 4>, 256> text{};
  std::array<unsigned char, 256> length{};
  ByteTexts() {
    for (int b = 0; b < 256; ++b) {
      int n = std::snprintf(text[b].data(), text[b].size(), "%d", b);
      length[b] = static_cast<unsigned char>(n);
    }
  }
};

}  // namespace

std::string byte_array_json(std::string_view bytes) {
  // A function-local static, built on the first call and shared afterwards.
  static const ByteTexts kTexts;
  std::string out;
  // At most three digits and a comma a byte, and the brackets.
  out.reserve(bytes.size() * 4 + 2);
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    auto b = static_cast<unsigned char>(bytes[i]);
    out.append(kTexts.text[b].data(), kTexts.length[b]);
  }
  out += ']';
  return out;
}

// Only ASCII letters, digits and "-", "/", ":", "_" pass: "app:ready" is valid, "a b" and the
// empty name are not.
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
