// What the handshake tells the server about this client.

import { version as packageVersion } from "../../package.json";
import { BRIDGE_UNAVAILABLE, invoke } from "../bridge";
import type { Logger } from "../logger";
import type { UpdaterInfo } from "../types";
import type { ClientIdentity } from "./connection";

/** What this page load reports as its identity when there is no native side to ask. */
const BROWSER_IDENTITY: ClientIdentity = { app_version: packageVersion, platform: "darwin" };

let warnedNoUpdaterInfo = false;

/**
 * `version` and `platform` of the native `get_updater_info`. Outside the app
 * window (the phone page, a plain browser) there is no native side to ask:
 * the page then names its own version, with one warning per page load.
 */
export async function nativeUpdaterIdentity(log: Logger): Promise<ClientIdentity> {
  try {
    const info = await invoke<UpdaterInfo>("get_updater_info");
    return { app_version: info.version, platform: info.platform };
  } catch (failure) {
    if (failure !== BRIDGE_UNAVAILABLE) throw failure;
    if (!warnedNoUpdaterInfo) {
      warnedNoUpdaterInfo = true;
      log.warn("[WSClient] get_updater_info is not available outside the app window; using this page's own version");
    }
    return { ...BROWSER_IDENTITY };
  }
}
