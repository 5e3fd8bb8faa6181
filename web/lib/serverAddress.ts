// Saving the server address into the native configuration.

import { getAppConfig, saveAppConfig } from "./api";
import { logger } from "./logger";
import type { AppConfig } from "./types";

/**
 * Stores the server address and keeps the configuration's other values: the
 * native side writes the whole record, so they are read first and passed back
 * unchanged. A configuration that cannot be read (a damaged file) has no
 * values to keep: the address is saved alone, the other texts null, which
 * replaces the file (the native side logs that it did).
 */
export async function saveServerAddress(serverUrl: string | null): Promise<void> {
  let config: AppConfig;
  try {
    config = await getAppConfig();
  } catch (failure) {
    logger.warn("Could not read the configuration; saving the server address alone:", failure);
    await saveAppConfig(serverUrl);
    return;
  }
  await saveAppConfig(
    serverUrl,
    config.db_path ?? null,
    config.attachments_path ?? null,
    config.logs_dir ?? null,
    config.silent_update ?? undefined,
  );
}
