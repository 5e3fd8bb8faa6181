#include "platform/window_navigation.hpp"

#include "manifest/permissions.hpp"

namespace velk {

std::string start_address(std::string_view start_page, std::string_view query) {
  constexpr std::string_view kIndex = "index.html";
  if (start_page.ends_with(kIndex)) start_page.remove_suffix(kIndex.size());
  std::string url = std::string(manifest::kLocalOrigin) + "/" + std::string(start_page);
  if (!query.empty()) url += "?" + std::string(query);
  return url;
}

}  // namespace velk
