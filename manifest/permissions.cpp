/*
 * Holds the compile-time table of granted plug-in commands and decides whether a named command may
 * run. Each module's commands sit in a constexpr array that is proven sorted at compile time,
 * which lets is_granted binary-search it. check_permission parses a "plugin:<module>|<command>"
 * name and looks it up in the table. It then requires the main window label and the local origin,
 * and reports the first check that fails.
 */
#include "manifest/permissions.hpp"

#include <algorithm>
#include <array>

#include "manifest/identity.hpp"

namespace velk::manifest {

namespace {

using namespace std::string_view_literals;

// The framework's core modules, each with the commands of its default set.
constexpr std::array kApp{
    "bundle_type"sv,     "framework_version"sv,         "identifier"sv, "name"sv, "register_listener"sv,
    "remove_listener"sv, "supports_multiple_windows"sv, "version"sv};
constexpr std::array kEvent{"emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};
constexpr std::array kImage{"from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};
constexpr std::array kMenu{"append"sv,
                           "create_default"sv,
                           "get"sv,
                           "insert"sv,
                           "is_checked"sv,
                           "is_enabled"sv,
                           "items"sv,
                           "new"sv,
                           "popup"sv,
                           "prepend"sv,
                           "remove"sv,
                           "remove_at"sv,
                           "set_accelerator"sv,
                           "set_as_app_menu"sv,
                           "set_as_help_menu_for_nsapp"sv,
                           "set_as_window_menu"sv,
                           "set_as_windows_menu_for_nsapp"sv,
                           "set_checked"sv,
                           "set_enabled"sv,
                           "set_icon"sv,
                           "set_text"sv,
                           "text"sv};
constexpr std::array kPath{"basename"sv, "dirname"sv,   "extname"sv, "is_absolute"sv,
                           "join"sv,     "normalize"sv, "resolve"sv, "resolve_directory"sv};
constexpr std::array kResources{"close"sv};
constexpr std::array kTray{"get_by_id"sv,
                           "new"sv,
                           "remove_by_id"sv,
                           "set_icon"sv,
                           "set_icon_as_template"sv,
                           "set_icon_with_as_template"sv,
                           "set_menu"sv,
                           "set_show_menu_on_left_click"sv,
                           "set_temp_dir_path"sv,
                           "set_title"sv,
                           "set_tooltip"sv,
                           "set_visible"sv};
constexpr std::array kWebview{"get_all_webviews"sv, "internal_toggle_devtools"sv, "webview_position"sv,
                              "webview_size"sv};
// Window: the queries only; nothing that changes the window.
constexpr std::array kWindow{
    "activity_name"sv,      "available_monitors"sv, "current_monitor"sv, "cursor_position"sv,
    "get_all_windows"sv,    "inner_position"sv,     "inner_size"sv,      "internal_toggle_maximize"sv,
    "is_always_on_top"sv,   "is_closable"sv,        "is_decorated"sv,    "is_enabled"sv,
    "is_focused"sv,         "is_fullscreen"sv,      "is_maximizable"sv,  "is_maximized"sv,
    "is_minimizable"sv,     "is_minimized"sv,       "is_resizable"sv,    "is_visible"sv,
    "monitor_from_point"sv, "outer_position"sv,     "outer_size"sv,      "primary_monitor"sv,
    "scale_factor"sv,       "scene_identifier"sv,   "theme"sv,           "title"sv};
constexpr std::array kDialog{"message"sv, "open"sv, "save"sv};
constexpr std::array kNotification{"batch"sv,
                                   "cancel"sv,
                                   "check_permissions"sv,
                                   "create_channel"sv,
                                   "delete_channel"sv,
                                   "get_active"sv,
                                   "get_pending"sv,
                                   "is_permission_granted"sv,
                                   "list_channels"sv,
                                   "notify"sv,
                                   "permission_state"sv,
                                   "register_action_types"sv,
                                   "register_listener"sv,
                                   "remove_active"sv,
                                   "remove_listener"sv,
                                   "request_permission"sv,
                                   "show"sv};
constexpr std::array kShell{"open"sv};

// Each entry's span views one of the static arrays above, so the spans handed out by
// granted_modules stay valid for the whole run. The module names here are distinct, and is_granted
// stops at the first name that matches.
constexpr std::array kModules{
    GrantedModule{"app", kApp, "core default"},
    GrantedModule{"event", kEvent, "core default"},
    GrantedModule{"image", kImage, "core default"},
    GrantedModule{"menu", kMenu, "core default"},
    GrantedModule{"path", kPath, "core default"},
    GrantedModule{"resources", kResources, "core default"},
    GrantedModule{"tray", kTray, "core default"},
    GrantedModule{"webview", kWebview, "core default"},
    GrantedModule{"window", kWindow, "core default"},
    GrantedModule{"dialog", kDialog, "dialog default"},
    GrantedModule{"notification", kNotification, "notification default"},
    GrantedModule{"shell", kShell, "shell allow-open"},
};

// Requires each neighbouring pair to compare strictly less, which refuses both misordered and
// repeated names. The comparison is byte-wise, so in kMenu "insert" must come before "is_checked"
// and "is_enabled".
constexpr bool all_sorted() {
  for (const auto& m : kModules) {
    for (std::size_t i = 1; i < m.commands.size(); ++i) {
      if (!(m.commands[i - 1] < m.commands[i])) return false;
    }
  }
  return true;
}
// Evaluated by the compiler, so an out-of-order or repeated name breaks the build instead of being
// silently missed by binary_search in is_granted.
static_assert(all_sorted(), "granted commands must be sorted and distinct");

// Sums the list lengths of all modules. build_app_manifest refuses to build when this total is
// zero.
constexpr std::size_t count_commands() {
  std::size_t n = 0;
  for (const auto& m : kModules) n += m.commands.size();
  return n;
}

}  // namespace

std::span<const GrantedModule> granted_modules() { return kModules; }

std::size_t granted_command_count() { return count_commands(); }

// For "plugin:window|title" this gives module "window" and command "title". Both are views into
// name, so they are only valid while the caller's text lives.
std::optional<PluginCommand> parse_plugin_command(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  auto bar = name.find('|');
  // A name with the prefix but no bar, such as "plugin:window", is not a plug-in command.
  if (bar == std::string_view::npos) return std::nullopt;
  PluginCommand out{name.substr(0, bar), name.substr(bar + 1)};
  // The split happens at the first bar, so "plugin:a|b|c" leaves "b|c" as the command and is
  // refused here. "plugin:|x" and "plugin:x|" are refused for an empty module or command.
  if (out.module.empty() || out.command.empty() || out.command.find('|') != std::string_view::npos)
    return std::nullopt;
  return out;
}

// An unknown module gives false. The lookup is a linear scan over the twelve module entries, then
// a binary search within the matching one.
bool is_granted(std::string_view module, std::string_view command) {
  for (const auto& m : kModules) {
    if (m.module == module) return std::binary_search(m.commands.begin(), m.commands.end(), command);
  }
  return false;
}

// Checks run in a fixed order (name, table, window, origin), and the first failure becomes the
// message. For example, "plugin:window|set_title" from the main window is refused with
// "plugin:window|set_title not allowed: the interface holds no permission for this command" before
// its window or origin is looked at.
PermissionCheck check_permission(std::string_view name, std::string_view window_label,
                                 std::string_view origin) {
  auto refuse = [&](std::string reason) {
    return PermissionCheck{false, std::string(name) + " not allowed: " + reason};
  };
  auto parsed = parse_plugin_command(name);
  if (!parsed) return refuse("not a plug-in command name");
  if (!is_granted(parsed->module, parsed->command))
    return refuse("the interface holds no permission for this command");
  if (window_label != identity::kMainWindowLabel)
    return refuse("window \"" + std::string(window_label) + "\" holds no permissions");
  // The origin must equal kLocalOrigin exactly, so any other text, including an empty one, is
  // refused.
  if (origin != kLocalOrigin) return refuse("origin \"" + std::string(origin) + "\" holds no permissions");
  return PermissionCheck{true, {}};
}

}  // namespace velk::manifest
