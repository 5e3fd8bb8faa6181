// The native side's own settings and connection.

import { z } from "zod";
import { maybeBoolean, maybeText } from "./wire";

/** `config.json` as `get_app_config` answers it. */
export const appConfigSchema = z.looseObject({
  server_url: maybeText,
  db_path: maybeText,
  attachments_path: maybeText,
  logs_dir: maybeText,
  silent_update: maybeBoolean,
});
export type AppConfig = z.infer<typeof appConfigSchema>;

/** The native side's view of its own server connection. */
export interface ServerConnectionStatus {
  connected: boolean;
  url: string | null;
  error: string | null;
}
