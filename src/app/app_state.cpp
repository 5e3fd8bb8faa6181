/*
 * Serialises the connection status with a fixed key order; an absent url or error becomes JSON
 * null.
 */
#include "app/app_state.hpp"

namespace velk {

OrderedJson ServerConnectionStatus::to_json() const {
  OrderedJson j = OrderedJson::object();
  j["connected"] = connected;
  j["url"] = url ? OrderedJson(*url) : OrderedJson(nullptr);
  j["error"] = error ? OrderedJson(*error) : OrderedJson(nullptr);
  return j;
}

}  // namespace velk
