/*
 * Runs the application's local commands: it logs the page's messages, restarts, reports the
 * machine's address and the server port, and reads, saves and reports configuration and connection
 * status. The asynchronous ones fetch App::state() and fail with kNoState while it is null.
 * state->config and state->status are touched only while their lock, obtained by co_await, is
 * held, and logging and serialising happen after it is released. The local address comes from
 * getifaddrs, ranked with the default route read from /proc/net/route.
 */
#include "app/local_commands.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <fstream>
#include <sstream>

#include "app/sys.hpp"
#include "config/app_config.hpp"
#include "config/config_file.hpp"
#include "log/log.hpp"
#include "log/safe_text.hpp"

namespace velk {
namespace {

constexpr const char* kNoState = "the application state is not set up yet";

// The record with its keys in the order of the file.
OrderedJson config_json(const AppConfig& config) { return OrderedJson::parse(to_compact_json(config)); }

bool file_exists(const std::filesystem::path& p) {
  std::error_code ec;
  // With the error_code overload, a path that cannot be checked counts as absent, so
  // get_app_config then reports the defaults instead of an error.
  return std::filesystem::exists(p, ec);
}

// The interface of the default route, from the kernel's routing table.
std::optional<std::string> default_route_interface() {
  std::ifstream in("/proc/net/route");
  std::string line;
  // The first line holds column headers; if the file cannot be opened, every getline fails and the
  // result is nullopt.
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string iface, dest, gateway;
    unsigned flags = 0;
    // Columns are Iface, Destination and Gateway as text, then Flags in hex; lines that do not
    // parse are skipped.
    if (!(ss >> iface >> dest >> gateway >> std::hex >> flags)) continue;
    // A destination of all zeros is the default route; the first one marked up wins.
    if (dest == "00000000" && (flags & 0x1)) return iface;  // RTF_UP
  }
  return std::nullopt;
}

}  // namespace

void log_message(std::string_view level, std::string_view message) {
  // Info is the fallback both for "info" and for any unrecognised level, such as "WARN" in
  // capitals.
  log::Level l = log::Level::Info;
  if (level == "warn") l = log::Level::Warn;
  else if (level == "error") l = log::Level::Error;
  else if (level == "debug") l = log::Level::Debug;
  // The page's text is cut and escaped like every text from outside.
  log::write(l, log::target::kWeb, log::safe_text(message));
}

void restart_app(App& app) {
  log::info(log::target::kApp, "[App] Restarting");
  app.platform().restart();
}

std::string get_local_ip() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return "localhost";
  auto route_iface = default_route_interface();
  std::string best_v4_route, best_v4, best_v6;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // Entries without an address, interfaces that are down and loopback interfaces are skipped.
    if (a->ifa_addr == nullptr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char buf[INET6_ADDRSTRLEN] = {};
    if (a->ifa_addr->sa_family == AF_INET) {
      auto* sin = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
      if (!::inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) continue;
      // Only the first IPv4 address on the default-route interface is kept for the top rank.
      if (route_iface && *route_iface == a->ifa_name && best_v4_route.empty()) best_v4_route = buf;
      if (best_v4.empty()) best_v4 = buf;
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      auto* sin6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
      // Link-local and loopback IPv6 addresses are never offered.
      if (IN6_IS_ADDR_LINKLOCAL(&sin6->sin6_addr) || IN6_IS_ADDR_LOOPBACK(&sin6->sin6_addr)) continue;
      if (!::inet_ntop(AF_INET6, &sin6->sin6_addr, buf, sizeof buf)) continue;
      if (best_v6.empty()) best_v6 = buf;
    }
  }
  ::freeifaddrs(list);
  for (const auto* s : {&best_v4_route, &best_v4, &best_v6})
    if (!s->empty()) return *s;
  return "localhost";
}

std::string get_server_port() { return env_text("PORT").value_or("2577"); }

boost::asio::awaitable<Result<OrderedJson>> get_app_config(App& app) {
  auto state = app.state();
  if (!state) co_return Error{kNoState};
  // A missing file is not an error; the defaults are reported in its place.
  if (!file_exists(state->config_path)) co_return config_json(default_app_config());
  auto config = read_app_config_file(state->config_path);
  if (!config) co_return Error{config.error()};
  co_return config_json(config.value());
}

boost::asio::awaitable<Result<Json>> save_app_config(App& app, SavedConfig saved) {
  auto state = app.state();
  if (!state) co_return Error{kNoState};
  bool url_missing = !saved.server_url.has_value();
  std::string text;
  // Why the file that is replaced could not be read, when it could not.
  std::optional<std::string> unreadable;
  {
    // The config lock is held across reading the old file and writing the new one, so two saves
    // cannot interleave their reads and writes.
    auto current = co_await state->config.lock();
    AppConfig next;
    next.server_url = std::move(saved.server_url);
    next.db_path = std::move(saved.db_path);
    next.attachments_path = std::move(saved.attachments_path);
    next.logs_dir = std::move(saved.logs_dir);
    next.silent_update = saved.silent_update;
    // Only silent_update falls back to the file's value; the other fields take exactly what the
    // request sent, so an absent path is saved as null.
    if (file_exists(state->config_path)) {
      auto on_file = read_app_config_file(state->config_path);
      // An unreadable existing file does not stop the save: it is overwritten, and the reason is
      // logged once the lock is released.
      if (!on_file) unreadable = on_file.error();
      else if (!next.silent_update) next.silent_update = on_file.value().silent_update;
    }
    text = to_pretty_json(next);
    auto written = write_config_file(state->config_path, text);
    // When the write fails, the in-memory config stays as it was.
    if (!written) co_return Error{written.error()};
    *current = std::move(next);
  }
  if (unreadable)
    log::warn(log::target::kApp, "[App] Replaced the unreadable config at " +
                                     log::safe_text(state->config_path.string()) + ": " +
                                     log::safe_text(*unreadable));
  log::info(log::target::kApp, "[App] Config saved successfully: " + text);
  if (url_missing)
    log::warn(log::target::kApp,
              "[App] save_app_config received a null server URL; the interface must send the "
              "camelCase keys serverUrl, dbPath, attachmentsPath and logsDir");
  co_return Json(nullptr);
}

boost::asio::awaitable<Result<OrderedJson>> get_server_connection_status(App& app) {
  auto state = app.state();
  if (!state) co_return Error{kNoState};
  ServerConnectionStatus copy;
  {
    // Copied under the lock so that to_json runs without holding it.
    auto status = co_await state->status.lock();
    copy = *status;
  }
  co_return copy.to_json();
}

}  // namespace velk
