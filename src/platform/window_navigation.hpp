#pragma once
// Where the window's web view may go. The window shows the embedded interface
// and nothing else: its pages and their frames load only from the interface's
// own address; web, mail and telephone links go to the system's opener
// instead, and every other address is refused.
#include <string>
#include <string_view>

namespace velk {

// True for an address of the embedded interface (manifest::kLocalOrigin,
// "velk://localhost", and a path).
bool is_interface_address(std::string_view url);

enum class NavigationChoice {
  Load,         // the interface's own page, an empty frame or an object address of it
  OpenOutside,  // a web, mail or telephone link: the system's opener shows it
  Refuse,       // anything else
};

// What the web view does with a navigation of the window or of a frame in it.
NavigationChoice choose_navigation(std::string_view url);

// The address the window opens first: the start page by its route (the
// interface's root for "index.html", so that the page's router sees "/"),
// with the query when one is given.
std::string start_address(std::string_view start_page, std::string_view query);

}  // namespace velk
