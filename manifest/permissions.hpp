#pragma once
// The commands of the window framework and its plug-ins that the interface
// may invoke, named "plugin:<module>|<command>". Exactly the commands of the
// granted table are allowed, and only for the window labelled "main" showing
// the embedded (local) interface; everything else of the framework and the
// plug-ins is refused. The application's own commands lie outside this table.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velk::manifest {

// The origin of the embedded interface as the web view reports it.
inline constexpr std::string_view kLocalOrigin = "velk://localhost";

struct GrantedModule {
  std::string_view module;
  std::span<const std::string_view> commands;  // sorted
  std::string_view source;                     // which default set grants them
};

std::span<const GrantedModule> granted_modules();
std::size_t granted_command_count();

struct PluginCommand {
  std::string_view module;
  std::string_view command;
};

// Splits "plugin:<module>|<command>"; nullopt for any other name.
std::optional<PluginCommand> parse_plugin_command(std::string_view name);

// True when the table grants this module's command (window and origin aside).
bool is_granted(std::string_view module, std::string_view command);

struct PermissionCheck {
  bool allowed = false;
  std::string error;  // why it was refused
};

// Checks one framework or plug-in command invoked by a window.
PermissionCheck check_permission(std::string_view name, std::string_view window_label,
                                 std::string_view origin);

}  // namespace velk::manifest
