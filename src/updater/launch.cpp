// launch_installer: checks the downloaded disk image, starts the silent
// install script or the system opener, then ends the application.
#include "updater/launch.hpp"

#include "app/sys.hpp"
#include "log/log.hpp"
#include "log/safe_text.hpp"
#include "updater/sha256.hpp"
#include "updater/silent_install_script.hpp"
#include "updater/updater_commands.hpp"
#include "updater/updates_folder.hpp"

namespace velk {

namespace updater {

// "/Applications/X.app/Contents/MacOS/x" gives "/Applications/X.app"; a relative path ends when
// parent_path turns empty, an absolute one at the root check.
std::optional<std::filesystem::path> find_app_bundle(const std::filesystem::path& executable) {
  for (auto p = executable; !p.empty(); p = p.parent_path()) {
    if (p.filename().extension() == ".app") return p;
    if (p == p.parent_path()) break;  // the root
  }
  return std::nullopt;
}

// Purely lexical: components are compared as written, nothing is resolved on disk.
// "/c/updates/a.dmg" is inside "/c/updates"; "/c/updates2/a.dmg" and "/c/updates/../a.dmg" are
// not.
bool is_inside(const std::filesystem::path& path, const std::filesystem::path& dir) {
  auto p = path.begin();
  for (const auto& part : dir) {
    if (part.empty()) continue;  // a trailing separator
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  for (; p != path.end(); ++p)
    if (*p == "..") return false;
  return true;
}

namespace {

constexpr auto kTarget = log::target::kUpdater;

struct CheckedInstaller {
  std::filesystem::path dir;  // the updates directory
  std::string name;
};

// Every check in order.
Result<CheckedInstaller> check_installer(App& app, const std::filesystem::path& installer) {
  // The checks run in order: location, name, existence, recorded digest, the file's present
  // digest; the first failure's text is the reply.
  auto dir = updates_dir(app);
  if (!dir) return Error{dir.error()};
  if (!is_inside(installer, dir.value())) return Error{"Installer path is outside the updates directory"};
  const std::string name = installer.filename().string();
  if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name))
    return Error{"Invalid installer path"};
  if (auto valid = validate_file_name(name); !valid) return Error{valid.error()};
  std::error_code ec;
  if (!std::filesystem::exists(installer, ec))
    return Error{"Installer file not found — it may have been cleaned up"};
  auto expected = read_expected_hash(dir.value(), name);
  if (!expected) return Error{"Installer has no recorded checksum; download it again"};
  // The sidecar holds the digest announced at download; hashing the file again here catches a file
  // changed since.
  auto digest = sha256_of(installer);
  if (!digest) return Error{digest.error()};
  if (!digest_matches(*expected, digest.value()))
    return Error{"Installer failed integrity check and was not launched."};
  return CheckedInstaller{dir.value(), name};
}

}  // namespace
}  // namespace updater

boost::asio::awaitable<Result<Json>> launch_installer(App& app, std::string installer_path,
                                                      std::optional<bool> silent) {
  using namespace updater;
  const std::filesystem::path installer(installer_path);
  auto checked = check_installer(app, installer);
  if (!checked) co_return Error{checked.error()};
  const auto& [dir, name] = checked.value();
  // An explicit argument wins over the configuration file.
  const bool silent_mode = silent.value_or(configured_silent_update(app));
  log::info(log::target::kUpdater, "[updater] Launching installer " + log::safe_text(name) +
                                       " (mode: " + (silent_mode ? "silent" : "gui") + ")");
  Platform& platform = app.platform();
  std::optional<std::filesystem::path> bundle;
  // Silent mode needs the installed bundle; without one the image is opened instead, and as
  // silent_mode stays true no wait follows before exit.
  if (silent_mode)
    if (auto exe = platform.executable_path()) bundle = find_app_bundle(*exe);
  if (bundle) {
    // The data go as positional parameters $0 to $4, never into the script's text; the process id
    // lets the script wait for this process to end.
    auto started = platform.start_process(
        "sh", {"-c", std::string(kSilentInstallScript), std::string(kSilentInstallScriptName), installer_path,
               bundle->string(), (dir / kSilentInstallLog).string(), std::to_string(platform.process_id())});
    if (!started.ok) co_return Error{"Could not launch silent updater: " + started.error};
  } else {
    auto started = platform.start_process("open", {installer_path});
    if (!started.ok) co_return Error{"Could not open disk image: " + started.error};
  }
  // Only in GUI mode, a pause of kWindowModeWait before ending the application.
  if (!silent_mode) platform.sleep_for(kWindowModeWait);
  platform.exit(0);
  co_return Json(nullptr);
}

}  // namespace velk
