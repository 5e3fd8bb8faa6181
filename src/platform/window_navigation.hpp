#pragma once
// Where the window's web view goes.
#include <string>
#include <string_view>

namespace velk {

// The address the window opens first: the start page by its route (the
// interface's root for "index.html", so that the page's router sees "/"),
// with the query when one is given.
std::string start_address(std::string_view start_page, std::string_view query);

}  // namespace velk
