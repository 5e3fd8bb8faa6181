// The command dispatcher: the fourteen commands the interface can call on the
// native side. Six run within the call on the calling (main) thread; eight
// run as tasks on the asynchronous runtime (launch_installer among them, so
// that the installer's digest is computed off the window's thread).
#include <boost/asio/awaitable.hpp>
#include <exception>
#include <string_view>
#include <utility>
#include <variant>

#include "app/args.hpp"
#include "app/commands.hpp"
#include "app/file_commands.hpp"
#include "app/local_commands.hpp"
#include "network/connection.hpp"
#include "updater/updater_commands.hpp"

namespace velk {
namespace {

// A command's reply; an ordered one reaches the page with its keys in the
// order they were put in, a text one as the JSON text it already is.
using Reply = std::variant<Json, OrderedJson, ByteArray>;
using Task = boost::asio::awaitable<Result<Reply>>;

// Converts a body's typed outcome into the common Reply variant and carries the error text
// unchanged; T must be one of Json, OrderedJson or ByteArray.
template <class T>
Result<Reply> as_reply(Result<T> outcome) {
  if (!outcome.ok()) return Error{outcome.error()};
  return Reply(std::move(outcome).value());
}

// Resolves or rejects the call with a command's outcome.
void answer(Responder& reply, Result<Reply> outcome) {
  // Each alternative goes to its own responder method, so ordered and byte replies are not
  // converted to a plain Json here.
  if (!outcome.ok()) return reply.reject(outcome.error());
  Reply value = std::move(outcome).value();
  if (auto* ordered = std::get_if<OrderedJson>(&value)) reply.resolve_ordered(std::move(*ordered));
  else if (auto* bytes = std::get_if<ByteArray>(&value)) reply.resolve_bytes(std::move(*bytes));
  else reply.resolve(std::get<Json>(std::move(value)));
}

// Decodes an argument or returns its error from the enclosing function.
#define VELK_ARG(var, expr)                             \
  auto var##_arg = (expr);                              \
  if (!var##_arg.ok()) return Error{var##_arg.error()}; \
  auto var = std::move(var##_arg).value()

// Coroutine bodies cannot use return, hence this co_return twin. Both macros declare var##_arg, so
// each var name may be used only once per function.
#define VELK_ARG_CO(var, expr)                             \
  auto var##_arg = (expr);                                 \
  if (!var##_arg.ok()) co_return Error{var##_arg.error()}; \
  auto var = std::move(var##_arg).value()

// ---- commands that run within the call ---------------------------------------

Result<Json> run_log_message(App&, const Args& args) {
  // Both keys are required text; a missing or mistyped one returns its error before anything is
  // logged.
  VELK_ARG(level, args.text("level"));
  VELK_ARG(message, args.text("message"));
  log_message(level, message);
  return Json(nullptr);
}

Result<Json> run_restart_app(App& app, const Args&) {
  restart_app(app);
  return Json(nullptr);  // only seen where restarting returns (headless)
}

Result<Json> run_get_local_ip(App&, const Args&) { return Json(get_local_ip()); }
Result<Json> run_get_server_port(App&, const Args&) { return Json(get_server_port()); }
Result<Json> run_get_updater_info(App& app, const Args&) { return get_updater_info(app); }

// The key is "theme", while the local variable is called name.
Result<Json> run_set_window_theme(App& app, const Args& args) {
  VELK_ARG(name, args.text("theme"));
  constexpr std::pair<std::string_view, WindowTheme> kThemes[] = {
      {"light", WindowTheme::Light}, {"dark", WindowTheme::Dark}, {"system", WindowTheme::System}};
  for (const auto& [known, theme] : kThemes) {
    // Matching is case-sensitive, so "Dark" falls through to the error below.
    if (name != known) continue;  // exact, byte for byte
    app.platform().set_window_theme(theme);
    return Json(nullptr);
  }
  return Error{
      "invalid args `theme` for command `set_window_theme`: expected \"light\", \"dark\" or \"system\""};
}

// ---- commands that run as tasks ----------------------------------------------

Task run_get_app_config(App& app, const Args&) { co_return as_reply(co_await get_app_config(app)); }

Task run_save_app_config(App& app, const Args& args) {
  // All five keys are optional and may be null; a mistyped one returns its error before
  // save_app_config is reached, so nothing is written.
  SavedConfig saved;
  VELK_ARG_CO(server_url, args.optional_text("serverUrl"));
  VELK_ARG_CO(db_path, args.optional_text("dbPath"));
  VELK_ARG_CO(attachments_path, args.optional_text("attachmentsPath"));
  VELK_ARG_CO(logs_dir, args.optional_text("logsDir"));
  VELK_ARG_CO(silent_update, args.optional_flag("silentUpdate"));
  saved.server_url = std::move(server_url);
  saved.db_path = std::move(db_path);
  saved.attachments_path = std::move(attachments_path);
  saved.logs_dir = std::move(logs_dir);
  // silent_update stays optional so save_app_config can keep the file's value when it is absent.
  saved.silent_update = silent_update;
  co_return as_reply(co_await save_app_config(app, std::move(saved)));
}

Task run_get_server_connection_status(App& app, const Args&) {
  co_return as_reply(co_await get_server_connection_status(app));
}

Task run_set_server_url(App& app, const Args& args) {
  VELK_ARG_CO(url, args.text("url"));
  co_return as_reply(co_await set_server_url(app, std::move(url)));
}

Task run_get_file_url(App& app, const Args& args) {
  VELK_ARG_CO(file_name, args.text("fileName"));
  co_return as_reply(co_await get_file_url(app, std::move(file_name)));
}

Task run_read_file_bytes(App& app, const Args& args) {
  VELK_ARG_CO(path, args.text("path"));
  // When maxBytes is missing, read_dropped_file applies its own upper limit.
  VELK_ARG_CO(max_bytes, args.optional_unsigned_integer("maxBytes"));
  co_return as_reply(co_await read_file_bytes(app, std::move(path), max_bytes));
}

Task run_launch_installer(App& app, const Args& args) {
  VELK_ARG_CO(path, args.text("installerPath"));
  VELK_ARG_CO(silent, args.optional_flag("silent"));
  co_return as_reply(co_await launch_installer(app, std::move(path), silent));
}

Task run_download_update(App& app, const Args& args) {
  VELK_ARG_CO(file_name, args.text("fileName"));
  VELK_ARG_CO(download_url, args.text("downloadUrl"));
  VELK_ARG_CO(expected_sha256, args.text("expectedSha256"));
  // All four arguments are required, and expectedSize must decode as an unsigned integer.
  VELK_ARG_CO(expected_size, args.unsigned_integer("expectedSize"));
  co_return as_reply(co_await download_update(app, std::move(file_name), std::move(download_url),
                                              std::move(expected_sha256), expected_size));
}

#undef VELK_ARG
#undef VELK_ARG_CO

using SyncBody = Result<Json> (*)(App&, const Args&);
using AsyncBody = Task (*)(App&, const Args&);

// In every kCommands entry exactly one of sync and async is set; invoke_handler tests sync first.
struct Command {
  std::string_view name;
  SyncBody sync;
  AsyncBody async;
};

// The names are distinct, so the first match find_command finds is the only one.
constexpr Command kCommands[] = {
    {"log_message", run_log_message, nullptr},
    {"restart_app", run_restart_app, nullptr},
    {"get_local_ip", run_get_local_ip, nullptr},
    {"get_server_port", run_get_server_port, nullptr},
    {"get_updater_info", run_get_updater_info, nullptr},
    {"set_window_theme", run_set_window_theme, nullptr},
    {"launch_installer", nullptr, run_launch_installer},
    {"get_app_config", nullptr, run_get_app_config},
    {"save_app_config", nullptr, run_save_app_config},
    {"get_server_connection_status", nullptr, run_get_server_connection_status},
    {"set_server_url", nullptr, run_set_server_url},
    {"get_file_url", nullptr, run_get_file_url},
    {"read_file_bytes", nullptr, run_read_file_bytes},
    {"download_update", nullptr, run_download_update},
};

const Command* find_command(std::string_view name) {
  for (const auto& c : kCommands)
    if (c.name == name) return &c;  // exact, byte for byte
  return nullptr;
}

// The task of an asynchronous command; its parameters live in the frame.
boost::asio::awaitable<void> run_task(App& app, Invocation inv, AsyncBody body) {
  // Needed because Result has no default constructor; every path that completes overwrites it.
  Result<Reply> outcome = Error{"the command did not answer"};
  try {
    // Args keeps a reference to inv.args, which stays valid across suspensions because inv was
    // moved into the coroutine frame.
    Args args(inv.command, inv.args);
    outcome = co_await body(app, args);
  } catch (const std::exception& e) {
    // Exceptions derived from std::exception become a rejection carrying their text instead of
    // escaping the task.
    outcome = Error{e.what()};
  }
  // A call without a responder still runs, and its outcome is dropped.
  if (inv.reply) answer(*inv.reply, std::move(outcome));
}

}  // namespace

bool invoke_handler(App& app, Invocation invocation) {
  const Command* command = find_command(invocation.command);
  if (command == nullptr) return false;
  if (command->sync) {
    Result<Reply> outcome = Error{"the command did not answer"};
    try {
      // The temporary Args lives until the end of the full expression, so its reference to
      // invocation.args covers the whole call.
      outcome = as_reply(command->sync(app, Args(invocation.command, invocation.args)));
    } catch (const std::exception& e) {
      outcome = Error{e.what()};
    }
    // Synchronous commands are answered before invoke_handler returns.
    if (invocation.reply) answer(*invocation.reply, std::move(outcome));
    return true;
  }
  // The invocation is moved into the task, which answers later; returning true means only that the
  // name was recognised.
  app.runtime().spawn(run_task(app, std::move(invocation), command->async));
  return true;
}

}  // namespace velk
