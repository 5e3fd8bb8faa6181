#include "platform/interface_bridge.hpp"

#include <algorithm>
#include <optional>

#include "lib/commands.hpp"
#include "log/log.hpp"
#include "manifest/identity.hpp"
#include "manifest/permissions.hpp"

namespace velk {

namespace {

// Reads the interface's arguments, rejecting the call on a missing or
// mistyped key with an error that names the command and the key.
class Args {
 public:
  Args(const Invocation& inv, std::string_view command) : inv_(inv), command_(command) {}

  std::optional<std::string> text(std::string_view key, bool required) {
    auto it = inv_.args.find(std::string(key));
    if (it == inv_.args.end() || it->is_null()) {
      if (required) fail(key, "a text is required");
      return std::nullopt;
    }
    if (!it->is_string()) {
      fail(key, "expected a text");
      return std::nullopt;
    }
    return it->get<std::string>();
  }

  const Json* value(std::string_view key) const {
    auto it = inv_.args.find(std::string(key));
    return it == inv_.args.end() ? nullptr : &*it;
  }

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void fail(std::string_view key, std::string_view why) {
    if (error_.empty())
      error_ = "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + std::string(why);
  }
  const Invocation& inv_;
  std::string_view command_;
  std::string error_;
};

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool is_openable_link(std::string_view url) {
  std::string low = lower(url.substr(0, std::min<std::size_t>(url.size(), 10)));
  auto has_rest = [&](std::size_t prefix) { return url.size() > prefix; };
  if (low.starts_with("https://")) return has_rest(8);
  if (low.starts_with("http://")) return has_rest(7);
  if (low.starts_with("mailto:")) return has_rest(7);
  if (low.starts_with("tel:")) return has_rest(4);
  return false;
}

void InterfaceBridge::handle(Invocation inv) {
  if (auto plugin = manifest::parse_plugin_command(inv.command)) {
    auto check = manifest::check_permission(inv.command, inv.window_label, inv.origin);
    if (!check.allowed) {
      log::warn(log::target::kPlatform, "[App] Refused command", {{"command", inv.command}, {"window", inv.window_label}});
      inv.reply->reject(check.error);
      return;
    }
    // The views into inv.command stay valid: inv is not moved while they are used.
    handle_plugin(plugin->module, plugin->command, inv);
    return;
  }
  std::string command = inv.command;
  auto reply = inv.reply;
  if (!invoke_handler(app_, std::move(inv))) reply->reject("command " + command + " not found");
}

void InterfaceBridge::handle_plugin(std::string_view module, std::string_view command, Invocation& inv) {
  Platform& platform = app_.platform();
  auto& reply = *inv.reply;
  Args args(inv, command);

  if (module == "event") return event_command(command, inv);

  if (module == "app") {
    if (command == "version") return reply.resolve(identity::kVersion);
    if (command == "name") return reply.resolve(identity::kProductName);
    if (command == "identifier") return reply.resolve(identity::kIdentifier);
  } else if (module == "dialog" && command == "message") {
    auto message = args.text("message", true);
    auto title = args.text("title", false);
    auto kind_text = args.text("kind", false);
    auto buttons = args.text("buttons", false);
    if (args.failed()) return reply.reject(args.error());
    MessageKind kind = MessageKind::Info;
    if (kind_text == "warning") kind = MessageKind::Warning;
    if (kind_text == "error") kind = MessageKind::Error;
    bool confirm = buttons == "OkCancel";
    std::shared_ptr<Responder> responder = inv.reply;
    platform.message_box(title.value_or(identity::kMainWindowTitle), *message, kind, confirm,
                         [responder](bool ok) { responder->resolve(ok ? "Ok" : "Cancel"); });
    return;
  } else if (module == "notification") {
    if (command == "is_permission_granted") return reply.resolve(true);
    if (command == "request_permission") return reply.resolve("granted");
    if (command == "notify") {
      auto title = args.text("title", true);
      auto body = args.text("body", false);
      if (args.failed()) return reply.reject(args.error());
      if (!platform.notify(*title, body.value_or(""))) return reply.reject("Failed to show the notification");
      return reply.resolve(nullptr);
    }
  } else if (module == "shell" && command == "open") {
    auto path = args.text("path", true);
    if (args.failed()) return reply.reject(args.error());
    if (!is_openable_link(*path))
      return reply.reject("Failed to open '" + *path + "': only web, mail and telephone links can be opened");
    if (!platform.open_with_system(*path)) return reply.reject("Failed to open '" + *path + "'");
    return reply.resolve(nullptr);
  }
  reply.reject(inv.command + " is not available on this platform");
}

void InterfaceBridge::event_command(std::string_view command, Invocation& inv) {
  auto& reply = *inv.reply;
  Args args(inv, command);
  if (command == "listen") {
    auto event = args.text("event", true);
    if (args.failed()) return reply.reject(args.error());
    if (!is_valid_event_name(*event)) return reply.reject("invalid event name: " + *event);
    std::lock_guard lk(mu_);
    std::uint32_t id = next_listener_id_++;
    listeners_.push_back({inv.window_label, *event, id});
    return reply.resolve(id);
  }
  if (command == "unlisten") {
    auto event = args.text("event", true);
    const Json* id = args.value("eventId");
    if (!args.failed() && (id == nullptr || !id->is_number_integer() || id->get<std::int64_t>() < 0))
      return reply.reject("invalid args `eventId` for command `unlisten`: expected a listener id");
    if (args.failed()) return reply.reject(args.error());
    std::lock_guard lk(mu_);
    auto wanted = id->get<std::uint32_t>();
    std::erase_if(listeners_, [&](const Listener& l) {
      return l.id == wanted && l.window == inv.window_label && l.event == *event;
    });
    return reply.resolve(nullptr);
  }
  if (command == "emit" || command == "emit_to") {
    std::optional<std::string> target;
    if (command == "emit_to") target = args.text("target", true);
    auto event = args.text("event", true);
    if (args.failed()) return reply.reject(args.error());
    const Json* payload = args.value("payload");
    // Only one window exists; an event for another label reaches nobody.
    if (target && *target != identity::kMainWindowLabel) return reply.resolve(nullptr);
    auto result = app_.emit(*event, payload ? *payload : Json(nullptr));
    if (!result.ok) return reply.reject(result.error);
    return reply.resolve(nullptr);
  }
  reply.reject(inv.command + " is not available on this platform");
}

bool InterfaceBridge::listens(std::string_view window_label, std::string_view event) const {
  std::lock_guard lk(mu_);
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const Listener& l) { return l.window == window_label && l.event == event; });
}

void InterfaceBridge::forget_window(std::string_view window_label) {
  std::lock_guard lk(mu_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.window == window_label; });
}

}  // namespace velk
