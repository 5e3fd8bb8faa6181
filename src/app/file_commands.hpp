#pragma once
// Local file commands of the documents module.
#include <boost/asio/awaitable.hpp>
#include <string>

#include "app/app.hpp"
#include "app/result.hpp"

namespace velk {

// Address of a stored attachment on the configured server.
boost::asio::awaitable<Result<Json>> get_file_url(App& app, std::string file_name);
// The bytes of a local file as a JSON array of numbers.
boost::asio::awaitable<Result<Json>> read_file_bytes(App& app, std::string path);

}  // namespace velk
