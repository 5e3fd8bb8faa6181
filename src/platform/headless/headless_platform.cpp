/*
 * Stands in for the windowed platform: most calls are recorded into lists guarded by mu_, which
 * const accessors copy out, and setters choose some answers, such as the confirm answer, process
 * id, executable path, real process starts and sleep length. run() calls setup, then blocks on cv_
 * until exit(); emit_event() notifies the same variable, which wakes wait_for_events().
 * invoke_and_wait() sends a command through invoke_handler and blocks on a promise that the
 * responder fulfils.
 */
#include "platform/headless/headless_platform.hpp"

#include <future>
#include <thread>

#include "app/app.hpp"
#include "app/commands.hpp"
#include "platform/process_start.hpp"

namespace velk {

HeadlessPlatform::HeadlessPlatform(std::optional<std::filesystem::path> config_dir,
                                   std::optional<std::filesystem::path> cache_dir)
    : config_dir_(std::move(config_dir)), cache_dir_(std::move(cache_dir)) {}

std::optional<std::filesystem::path> HeadlessPlatform::config_dir() { return config_dir_; }
std::optional<std::filesystem::path> HeadlessPlatform::cache_dir() { return cache_dir_; }

bool HeadlessPlatform::show_window(std::string_view label) {
  std::lock_guard lk(mu_);
  shown_.emplace_back(label);
  return false;  // there is no window to show
}

EmitResult HeadlessPlatform::emit_event(std::string_view name, const Json& payload) {
  // Notified under the lock, like exit(): a waiter that wakes may destroy
  // this platform, so the notifying thread must be done with it by then.
  std::lock_guard lk(mu_);
  events_.push_back({std::string(name), payload});
  cv_.notify_all();
  return {};
}

int HeadlessPlatform::run(App&, std::function<void()> setup) {
  // Setup runs on the calling thread first; if it already called exit(), the predicate is true and
  // the wait returns at once.
  setup();
  std::unique_lock lk(mu_);
  cv_.wait(lk, [this] { return exit_requested_; });
  return exit_status_;
}

void HeadlessPlatform::exit(int status) {
  // Notified under the lock: run() returns only once this thread let go of
  // the lock, so the caller may destroy the platform as soon as it returns
  // (the stop-signal thread calls this while the main thread waits).
  std::lock_guard lk(mu_);
  exit_requested_ = true;
  exit_status_ = status;
  cv_.notify_all();
}

void HeadlessPlatform::restart() {
  std::lock_guard lk(mu_);
  ++restarts_;
}

bool HeadlessPlatform::notify(std::string_view title, std::string_view body) {
  std::lock_guard lk(mu_);
  notifications_.emplace_back(title, body);
  return true;
}

void HeadlessPlatform::message_box(std::string_view title, std::string_view text, MessageKind kind,
                                   bool confirm, std::function<void(bool)> on_answer) {
  bool answer;
  {
    std::lock_guard lk(mu_);
    messages_.push_back({std::string(title), std::string(text), kind, confirm});
    // Only confirm boxes take the configured answer; plain message boxes always answer true.
    answer = confirm ? confirm_answer_ : true;
  }
  // The callback runs after the lock is released, so it may call other methods of this platform
  // that take mu_.
  if (on_answer) on_answer(answer);
}

bool HeadlessPlatform::open_with_system(std::string_view target) {
  std::lock_guard lk(mu_);
  opened_.emplace_back(target);
  return true;
}

void HeadlessPlatform::set_window_theme(WindowTheme theme) {
  std::lock_guard lk(mu_);
  window_themes_.push_back(theme);
}

StartOutcome HeadlessPlatform::start_process(const std::string& program,
                                             const std::vector<std::string>& args) {
  bool really;
  {
    std::lock_guard lk(mu_);
    started_.push_back({program, args});
    really = start_processes_;
  }
  // The call is recorded either way; a real detached process starts, outside the lock, only after
  // set_start_processes(true), else a default StartOutcome comes back.
  return really ? start_detached_process(program, args) : StartOutcome{};
}

std::uint32_t HeadlessPlatform::process_id() {
  {
    std::lock_guard lk(mu_);
    if (process_id_) return *process_id_;
  }
  return Platform::process_id();
}

std::optional<std::filesystem::path> HeadlessPlatform::executable_path() {
  {
    std::lock_guard lk(mu_);
    // The separate flag lets set_executable_path(std::nullopt) make this return nullopt instead of
    // falling back to Platform::executable_path().
    if (executable_path_set_) return executable_path_;
  }
  return Platform::executable_path();
}

void HeadlessPlatform::sleep_for(std::chrono::milliseconds delay) {
  double scale;
  {
    std::lock_guard lk(mu_);
    sleeps_.push_back(delay);
    scale = sleep_scale_;
  }
  // Each delay is recorded; the real sleep is delay times scale, e.g. 1000 ms at scale 0.01 sleeps
  // 10 ms, and a scale of zero or less skips sleeping.
  if (scale > 0)
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay.count() * scale));
}

// Each accessor returns a copy made under the lock, so the caller can inspect it while other
// threads keep recording.
std::vector<HeadlessPlatform::Started> HeadlessPlatform::started() const {
  std::lock_guard lk(mu_);
  return started_;
}
std::vector<std::chrono::milliseconds> HeadlessPlatform::sleeps() const {
  std::lock_guard lk(mu_);
  return sleeps_;
}
std::optional<int> HeadlessPlatform::exit_status() const {
  std::lock_guard lk(mu_);
  // nullopt until exit() runs, so an exit status of 0 differs from no exit at all.
  if (!exit_requested_) return std::nullopt;
  return exit_status_;
}
void HeadlessPlatform::set_start_processes(bool really) {
  std::lock_guard lk(mu_);
  start_processes_ = really;
}
void HeadlessPlatform::set_sleep_scale(double scale) {
  std::lock_guard lk(mu_);
  sleep_scale_ = scale;
}
void HeadlessPlatform::set_process_id(std::uint32_t pid) {
  std::lock_guard lk(mu_);
  process_id_ = pid;
}
void HeadlessPlatform::set_executable_path(std::optional<std::filesystem::path> path) {
  std::lock_guard lk(mu_);
  executable_path_set_ = true;
  executable_path_ = std::move(path);
}

std::vector<HeadlessPlatform::Event> HeadlessPlatform::events() const {
  std::lock_guard lk(mu_);
  return events_;
}

std::vector<HeadlessPlatform::Event> HeadlessPlatform::events_named(std::string_view name) const {
  std::lock_guard lk(mu_);
  std::vector<Event> out;
  for (const auto& e : events_)
    if (e.name == name) out.push_back(e);
  return out;
}

bool HeadlessPlatform::wait_for_events(std::string_view name, size_t count,
                                       std::chrono::milliseconds timeout) const {
  std::unique_lock lk(mu_);
  // Woken by each emit_event; the predicate recounts all matching events, so earlier ones count:
  // with one earlier event and count 2, one more emit suffices. False if the timeout passes first.
  return cv_.wait_for(lk, timeout, [&] {
    size_t n = 0;
    for (const auto& e : events_)
      if (e.name == name) ++n;
    return n >= count;
  });
}

std::vector<std::string> HeadlessPlatform::shown_windows() const {
  std::lock_guard lk(mu_);
  return shown_;
}
std::vector<HeadlessPlatform::Message> HeadlessPlatform::messages() const {
  std::lock_guard lk(mu_);
  return messages_;
}
std::vector<std::pair<std::string, std::string>> HeadlessPlatform::notifications() const {
  std::lock_guard lk(mu_);
  return notifications_;
}
std::vector<std::string> HeadlessPlatform::opened() const {
  std::lock_guard lk(mu_);
  return opened_;
}
std::vector<WindowTheme> HeadlessPlatform::window_themes() const {
  std::lock_guard lk(mu_);
  return window_themes_;
}
int HeadlessPlatform::restart_requests() const {
  std::lock_guard lk(mu_);
  return restarts_;
}
void HeadlessPlatform::set_confirm_answer(bool ok) {
  std::lock_guard lk(mu_);
  confirm_answer_ = ok;
}

namespace {
// Turns each kind of answer into an InvokeOutcome and fulfils the promise; handled is set in every
// case, ok only on a resolve, and text holds the value's JSON text.
class PromiseResponder : public Responder {
 public:
  std::promise<InvokeOutcome> promise;

 protected:
  void on_resolve(Json value) override {
    InvokeOutcome o;
    o.handled = true;
    o.ok = true;
    o.text = value.dump();
    o.value = std::move(value);
    promise.set_value(std::move(o));
  }
  void on_resolve_ordered(OrderedJson value) override {
    InvokeOutcome o;
    o.handled = true;
    o.ok = true;
    o.text = value.dump();
    o.value = Json(std::move(value));
    promise.set_value(std::move(o));
  }
  void on_resolve_bytes(ByteArray value) override {
    InvokeOutcome o;
    o.handled = true;
    o.ok = true;
    o.text = byte_array_json(value.bytes);
    // Parsing the text back keeps value and text describing the same JSON.
    o.value = Json::parse(o.text);
    promise.set_value(std::move(o));
  }
  void on_reject(std::string error) override {
    InvokeOutcome o;
    o.handled = true;
    o.error = std::move(error);
    promise.set_value(std::move(o));
  }
};
}  // namespace

// Blocks the calling thread for at most timeout while the future waits for the responder's answer.
InvokeOutcome invoke_and_wait(App& app, std::string command, Json args, std::chrono::milliseconds timeout) {
  auto responder = std::make_shared<PromiseResponder>();
  auto fut = responder->promise.get_future();
  Invocation inv{std::move(command), std::move(args), "main", "velk://localhost", responder};
  // When invoke_handler returns false, a default-constructed outcome comes back, unlike the
  // timeout and answer cases, which both set handled.
  if (!invoke_handler(app, std::move(inv))) return InvokeOutcome{};
  if (fut.wait_for(timeout) != std::future_status::ready) {
    InvokeOutcome o;
    o.handled = true;
    // A timeout is reported as a handled failure, so by handled and ok alone it looks like a
    // rejection; only the error text differs.
    o.error = "timed out waiting for the command's answer";
    return o;
  }
  return fut.get();
}

}  // namespace velk
