/*
 * Routes each call from a web view. handle() checks names that parse as plug-in commands against
 * the permission table and passes them to handle_plugin(), which answers the app, dialog,
 * notification and shell modules itself and hands the event module to event_command(). Any other
 * name is refused unless the call comes from the local origin, and is otherwise given to the
 * application's dispatcher. event_command() keeps the listener table under mu_, which listens()
 * and forget_window() also read and prune. Every path answers through the invocation's responder:
 * at once, or, for a message box, when the platform reports the user's answer.
 */
#include "platform/interface_bridge.hpp"

#include <algorithm>

#include "app/args.hpp"
#include "app/commands.hpp"
#include "log/log.hpp"
#include "manifest/identity.hpp"
#include "manifest/permissions.hpp"

namespace velk {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
      log::warn(log::target::kPlatform, "[App] Refused command",
                {{"command", inv.command}, {"window", inv.window_label}});
      inv.reply->reject(check.error);
      return;
    }
    // The views into inv.command stay valid: inv is not moved while they are used.
    handle_plugin(plugin->module, plugin->command, inv);
    return;
  }
  // Copied before inv is moved into invoke_handler(), so the rejection text and the reply stay
  // usable afterwards.
  std::string command = inv.command;
  auto reply = inv.reply;
  // The application's commands serve the embedded interface only: a page
  // from anywhere else (a site the view was led to) reaches none of them.
  if (inv.origin != manifest::kLocalOrigin) {
    log::warn(log::target::kPlatform, "[App] Refused command",
              {{"command", command}, {"origin", inv.origin}});
    reply->reject(command + " not allowed: origin \"" + inv.origin + "\" holds no permissions");
    return;
  }
  if (!invoke_handler(app_, std::move(inv))) reply->reject("command " + command + " not found");
}

void InterfaceBridge::handle_plugin(std::string_view module, std::string_view command, Invocation& inv) {
  Platform& platform = app_.platform();
  auto& reply = *inv.reply;
  Args args(command, inv.args);

  if (module == "event") return event_command(command, inv);

  if (module == "app") {
    if (command == "version") return reply.resolve(identity::kVersion);
    if (command == "name") return reply.resolve(identity::kProductName);
    if (command == "identifier") return reply.resolve(identity::kIdentifier);
  } else if (module == "dialog" && command == "message") {
    auto message = args.text("message");
    if (!message) return reply.reject(message.error());
    auto title = args.optional_text("title");
    if (!title) return reply.reject(title.error());
    auto kind_text = args.optional_text("kind");
    if (!kind_text) return reply.reject(kind_text.error());
    auto buttons = args.optional_text("buttons");
    if (!buttons) return reply.reject(buttons.error());
    MessageKind kind = MessageKind::Info;
    // Any other kind, a missing one included, stays Info. Buttons other than "OkCancel" give a
    // single OK button.
    if (kind_text.value() == "warning") kind = MessageKind::Warning;
    if (kind_text.value() == "error") kind = MessageKind::Error;
    bool confirm = buttons.value() == "OkCancel";
    // Shared into the callback, since the box answers after this call has returned and inv is
    // gone.
    std::shared_ptr<Responder> responder = inv.reply;
    // Without a title, the main window's title is used.
    platform.message_box(title.value().value_or(identity::kMainWindowTitle), message.value(), kind, confirm,
                         [responder](bool ok) { responder->resolve(ok ? "Ok" : "Cancel"); });
    return;
  } else if (module == "notification") {
    // Permission is always reported as granted; whether a notification actually shows depends on
    // the platform's notify() result.
    if (command == "is_permission_granted") return reply.resolve(true);
    if (command == "request_permission") return reply.resolve("granted");
    if (command == "notify") {
      auto title = args.text("title");
      if (!title) return reply.reject(title.error());
      auto body = args.optional_text("body");
      if (!body) return reply.reject(body.error());
      if (!platform.notify(title.value(), body.value().value_or("")))
        return reply.reject("Failed to show the notification");
      return reply.resolve(nullptr);
    }
  } else if (module == "shell" && command == "open") {
    auto path = args.text("path");
    if (!path) return reply.reject(path.error());
    if (!is_openable_link(path.value()))
      return reply.reject("Failed to open '" + path.value() +
                          "': only web, mail and telephone links can be opened");
    if (!platform.open_with_system(path.value()))
      return reply.reject("Failed to open '" + path.value() + "'");
    return reply.resolve(nullptr);
  }
  // Reached for a known module with an unknown command, and for any module not handled above.
  reply.reject(inv.command + " is not available on this platform");
}

void InterfaceBridge::event_command(std::string_view command, Invocation& inv) {
  auto& reply = *inv.reply;
  Args args(command, inv.args);
  if (command == "listen") {
    auto event = args.text("event");
    if (!event) return reply.reject(event.error());
    if (!is_valid_event_name(event.value())) return reply.reject("invalid event name: " + event.value());
    std::lock_guard lk(mu_);
    // Ids count up from 1 across all windows. unlisten must match the id, the window and the event
    // together, so a page cannot drop another window's listener.
    std::uint32_t id = next_listener_id_++;
    listeners_.push_back({inv.window_label, event.value(), id});
    return reply.resolve(id);
  }
  if (command == "unlisten") {
    auto event = args.text("event");
    if (!event) return reply.reject(event.error());
    auto id = args.unsigned_integer("eventId");
    if (!id) return reply.reject(id.error());
    std::lock_guard lk(mu_);
    std::erase_if(listeners_, [&](const Listener& l) {
      return l.id == id.value() && l.window == inv.window_label && l.event == event.value();
    });
    // Resolves even when no listener matched.
    return reply.resolve(nullptr);
  }
  if (command == "emit" || command == "emit_to") {
    auto event = args.text("event");
    if (!event) return reply.reject(event.error());
    if (command == "emit_to") {
      auto target = args.text("target");
      if (!target) return reply.reject(target.error());
      // Only one window exists; an event for another label reaches nobody.
      if (target.value() != identity::kMainWindowLabel) return reply.resolve(nullptr);
    }
    auto it = inv.args.find("payload");
    // A call without "payload" emits null; a failure from app_.emit reaches the page as a
    // rejection.
    auto result = app_.emit(event.value(), it != inv.args.end() ? *it : Json(nullptr));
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
