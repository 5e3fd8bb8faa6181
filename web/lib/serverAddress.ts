// Saving the server address into the native configuration.

import { getAppConfig, saveAppConfig } from "./api";

/**
 * Stores the server address and keeps the configuration's other values: the
 * native side writes the whole record, so they are read first and passed back
 * unchanged. Fails without writing when the configuration cannot be read.
 */
export async function saveServerAddress(serverUrl: string | null): Promise<void> {
  const config = await getAppConfig();
  await saveAppConfig(
    serverUrl,
    config.db_path ?? null,
    config.attachments_path ?? null,
    config.logs_dir ?? null,
    config.silent_update ?? undefined,
  );
}
