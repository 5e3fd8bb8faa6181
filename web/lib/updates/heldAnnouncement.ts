// The handshake's announcement is raised while the first connection is made,
// before the updater has mounted and learnt who the running program is. This
// module starts listening as soon as it is loaded and keeps the latest
// announcement raised, which the updater judges once its identity is known.

import { APP_UPDATE_AVAILABLE } from "@/lib/events";

let latest: unknown = undefined;

if (typeof window !== "undefined") {
  window.addEventListener(APP_UPDATE_AVAILABLE, (event) => {
    latest = (event as CustomEvent<unknown>).detail;
  });
}

/** The latest announcement raised in this page load, or undefined when none was. */
export function latestAnnouncement(): unknown {
  return latest;
}
