#include "platform/window_navigation.hpp"

#include "manifest/permissions.hpp"
#include "platform/interface_bridge.hpp"

namespace velk {

bool is_interface_address(std::string_view url) {
  if (!url.starts_with(manifest::kLocalOrigin)) return false;
  std::string_view rest = url.substr(manifest::kLocalOrigin.size());
  // The host must end here: "velk://localhost.example/" or
  // "velk://localhost:81/" name another place.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationChoice choose_navigation(std::string_view url) {
  if (is_interface_address(url)) return NavigationChoice::Load;
  // Frames the pages make themselves inherit the page's origin and policy;
  // object addresses the pages make (for downloads) belong to them too.
  if (url == "about:blank" || url == "about:srcdoc") return NavigationChoice::Load;
  constexpr std::string_view kBlob = "blob:";
  if (url.starts_with(kBlob) && is_interface_address(url.substr(kBlob.size()))) return NavigationChoice::Load;
  if (is_openable_link(url)) return NavigationChoice::OpenOutside;
  return NavigationChoice::Refuse;
}

std::string start_address(std::string_view start_page, std::string_view query) {
  constexpr std::string_view kIndex = "index.html";
  if (start_page.ends_with(kIndex)) start_page.remove_suffix(kIndex.size());
  std::string url = std::string(manifest::kLocalOrigin) + "/" + std::string(start_page);
  if (!query.empty()) url += "?" + std::string(query);
  return url;
}

}  // namespace velk
