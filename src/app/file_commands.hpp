#pragma once
// Local file commands of the documents module.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/result.hpp"

namespace velk {

// Address of a stored attachment on the configured server.
boost::asio::awaitable<Result<Json>> get_file_url(App& app, std::string file_name);
// The bytes of a dropped file as a JSON array of numbers, written as text;
// a file over max_bytes is refused before it is read.
boost::asio::awaitable<Result<ByteArray>> read_file_bytes(App& app, std::string path,
                                                          std::optional<std::uint64_t> max_bytes);

}  // namespace velk
