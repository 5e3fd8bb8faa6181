// The handshake's announcement is raised while the first connection is made,
// before the updater has mounted. This module listens from the moment it is
// loaded until the updater takes over, and keeps the latest announcement
// raised meanwhile.

import { APP_UPDATE_AVAILABLE } from "@/lib/events";

let latest: unknown = undefined;
let holding = typeof window !== "undefined";

function hold(event: Event): void {
  latest = (event as CustomEvent<unknown>).detail;
}

if (holding) window.addEventListener(APP_UPDATE_AVAILABLE, hold);

/**
 * The latest announcement raised before this call (undefined when none was);
 * from now on announcements are no longer held.
 */
export function takeHeldAnnouncement(): unknown {
  if (holding) {
    window.removeEventListener(APP_UPDATE_AVAILABLE, hold);
    holding = false;
  }
  const taken = latest;
  latest = undefined;
  return taken;
}
