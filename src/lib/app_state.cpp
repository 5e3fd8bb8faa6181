/*
 * Serialises the connection status as an object, writing an absent url or error as null.
 */
#include "lib/app_state.hpp"

namespace velk {

Json ServerConnectionStatus::to_json() const {
  Json j = Json::object();
  j["connected"] = connected;
  j["url"] = url ? Json(*url) : Json(nullptr);
  j["error"] = error ? Json(*error) : Json(nullptr);
  return j;
}

}  // namespace velk
