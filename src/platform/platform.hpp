#pragma once
// The operations the program needs from the desktop it runs on. Two
// implementations exist: the Linux desktop (GTK window with a web view) and a
// headless one that tests use to drive commands and capture events.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dropped_files.hpp"

namespace velk {

using Json = nlohmann::json;
// JSON whose object keys keep the order they were put in, for replies whose
// key order is part of their form.
using OrderedJson = nlohmann::ordered_json;
class App;

// A reply that is a JSON array of byte values (the bytes of a file), held as
// the bytes themselves: 20 MiB of them would be 20 million JSON values, or
// 75 MB of text. A platform hands them to the page in the form the page takes
// fastest; by default they become the JSON array.
struct ByteArray {
  std::string bytes;
};

// "[80,75,3,4]": the JSON text of a byte array, written straight into one
// string.
std::string byte_array_json(std::string_view bytes);

// One reply channel for a call from the interface: exactly one of resolve or
// reject takes effect; later calls are ignored.
class Responder {
 public:
  virtual ~Responder() = default;
  void resolve(Json value);
  // Resolves with a value whose object keys reach the page in their order.
  void resolve_ordered(OrderedJson value);
  // Resolves with an array of byte values.
  void resolve_bytes(ByteArray value);
  void reject(std::string error);
  bool answered() const;

 protected:
  virtual void on_resolve(Json value) = 0;
  // A platform that hands the page the reply's text overrides this; by
  // default the value is passed to on_resolve, which sorts its keys.
  virtual void on_resolve_ordered(OrderedJson value) { on_resolve(Json(std::move(value))); }
  // A platform with a faster way to hand the page the bytes overrides this;
  // by default their JSON array is passed to on_resolve.
  virtual void on_resolve_bytes(ByteArray value) { on_resolve(Json::parse(byte_array_json(value.bytes))); }
  virtual void on_reject(std::string error) = 0;

 private:
  std::atomic_flag answered_ = ATOMIC_FLAG_INIT;
};

// A call of a named command from the interface.
struct Invocation {
  std::string command;
  Json args = Json::object();  // camelCase keys as the interface sent them
  std::string window_label;    // the window the call came from
  std::string origin;          // the origin of the page that made the call
  std::shared_ptr<Responder> reply;
};

struct EmitResult {
  bool ok = true;
  std::string error;
};

enum class MessageKind { Info, Warning, Error };

// The colour theme the interface shows: the window's own controls (the
// pop-up lists of its selects among them) follow it; System follows the
// desktop's preference as it was when the program started.
enum class WindowTheme { Light, Dark, System };

// Whether a process could be started; error is the I/O error's description.
struct StartOutcome {
  bool ok = true;
  std::string error;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Directories of the application (configuration, cache); nullopt when the
  // platform cannot name one.
  virtual std::optional<std::filesystem::path> config_dir() = 0;
  virtual std::optional<std::filesystem::path> cache_dir() = 0;

  // Shows the window with this label; false when there is no such window.
  virtual bool show_window(std::string_view label) = 0;

  // Sends a named event with a JSON payload to every window.
  virtual EmitResult emit_event(std::string_view name, const Json& payload) = 0;

  // Builds the application manifest (permissions, embedded assets) before
  // the event loop starts. Start-up calls it on a thread of its own with an
  // 8 MiB stack.
  virtual bool build_manifest(std::string& error) { return true; }

  // Runs the event loop: calls setup once before the first window event and
  // returns the process exit status when the loop ends.
  virtual int run(App& app, std::function<void()> setup) = 0;

  // Ends the event loop and the process with this status.
  virtual void exit(int status) = 0;
  // Starts a new process of the application and ends this one.
  virtual void restart() = 0;

  // Operating-system notification with a title and body.
  virtual bool notify(std::string_view title, std::string_view body) = 0;
  // Native message box; for a confirmation, on_answer receives whether OK was
  // chosen (later, on the event loop).
  virtual void message_box(std::string_view title, std::string_view text, MessageKind kind, bool confirm,
                           std::function<void(bool)> on_answer) = 0;
  // Opens a URL or file with the system's default handler.
  virtual bool open_with_system(std::string_view target) = 0;
  // Makes the window's own controls light or dark like the interface.
  virtual void set_window_theme(WindowTheme theme) = 0;

  // Starts the program (found on PATH when the name holds no "/") with these
  // arguments and does not wait for it: it inherits standard input, output
  // and error, nothing is redirected, and it may outlive the application.
  virtual StartOutcome start_process(const std::string& program, const std::vector<std::string>& args) = 0;
  // The process id of the application.
  virtual std::uint32_t process_id();
  // The path of the running executable; nullopt when it cannot be obtained.
  virtual std::optional<std::filesystem::path> executable_path();
  // Sleeps the calling thread.
  virtual void sleep_for(std::chrono::milliseconds delay);

  // The files the user dropped on a window in this run.
  DroppedFiles& dropped_files() { return dropped_files_; }

 private:
  DroppedFiles dropped_files_;
};

// Checks an event name against the characters the interface bridge accepts:
// letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

}  // namespace velk
