// Connection, configuration and files.

import { encodeStoredPath, makeSafeStoredName } from "../documents/documentFileUtils";
import { logger } from "../logger";
import { appConfigSchema, type AppConfig, type ServerConnectionStatus } from "../types/appConfig";
import type { UpdateInfo } from "../types/update";
import { httpBaseFromSocketUrl } from "../urlRules";
import { wsClient } from "../wsClient";
import { invokeNative, sendWsCommand, type Params } from "./core";
import { checkReply } from "./replies";

export async function getAppConfig() {
  return checkReply("get_app_config", appConfigSchema, await invokeNative<unknown>("get_app_config"));
}

/**
 * Saves `config.json`. The four texts are sent as null when not given (the
 * native side then clears them); `silentUpdate` only when given, so that the
 * stored flag is kept otherwise.
 */
export function saveAppConfig(
  serverUrl?: string | null,
  dbPath?: string | null,
  attachmentsPath?: string | null,
  logsDir?: string | null,
  silentUpdate?: boolean | null,
): Promise<null> {
  const params: Params = {
    serverUrl: serverUrl ?? null,
    dbPath: dbPath ?? null,
    attachmentsPath: attachmentsPath ?? null,
    logsDir: logsDir ?? null,
  };
  if (silentUpdate !== undefined) params.silentUpdate = silentUpdate;
  return invokeNative<null>("save_app_config", params);
}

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

/** The server's HTTP base, from the socket URL the client last tried; null before any connection attempt in this page load. */
export function getServerHttpBaseUrl(): string | null {
  return httpBaseFromSocketUrl(wsClient.status.url);
}

/** The base a phone uses to reach the server: the HTTP base, else this page's own origin. */
export function getMobileServerUrl(): string {
  return getServerHttpBaseUrl() ?? (typeof window === "undefined" ? "" : window.location.origin);
}

export const getServerPort = () => invokeNative<string>("get_server_port");
export const getLocalIp = () => invokeNative<string>("get_local_ip");
export const setServerUrl = (url: string) => invokeNative<null>("set_server_url", { url });
export const getServerConnectionStatus = () => invokeNative<ServerConnectionStatus>("get_server_connection_status");

/** The colour themes the window's own controls can take; "system" follows the desktop. */
export type WindowTheme = "light" | "dark" | "system";

/** Makes the window's own controls (the pop-up lists of selects) light, dark or the desktop's. */
export const setWindowTheme = (theme: WindowTheme) => invokeNative<null>("set_window_theme", { theme });

/** The bytes of a local file (a file dropped on the window). */
/**
 * The bytes of a file dropped on the window. With `maxBytes`, a larger file is
 * refused by the native side before it is read, with "<name> is too large
 * (X MB); the limit is Y MB".
 */
export async function readFileBytes(path: string, maxBytes?: number): Promise<Uint8Array> {
  const bytes = await invokeNative<unknown>("read_file_bytes", maxBytes === undefined ? { path } : { path, maxBytes });
  // The window hands the bytes over as a byte array; a JSON array of numbers is read the same.
  if (bytes instanceof Uint8Array) return bytes;
  if (!Array.isArray(bytes)) throw new Error("read_file_bytes answered no list of bytes");
  // The typed array's own constructor copies a list of numbers in one step (no iteration protocol).
  return new Uint8Array(bytes as number[]);
}

/**
 * The address of a stored file: on the server's HTTP base, else from the
 * native side. The path is percent-encoded segment by segment, as the native
 * side does it.
 */
export async function getFileUrl(fileName: string): Promise<string> {
  const base = getServerHttpBaseUrl();
  if (base) return `${base}/attachments/${encodeStoredPath(fileName)}`;
  return invokeNative<string>("get_file_url", { fileName });
}

/**
 * How long an HTTP upload may take before it is given up (and the socket
 * tried): long enough for the largest document on a slow network, short
 * enough that a server that never answers does not hold a save forever.
 */
export const HTTP_UPLOAD_TIMEOUT_MS = 120_000;

async function uploadOverHttp(base: string, fileName: string, bytes: Uint8Array): Promise<string> {
  const form = new FormData();
  form.append("file", new Blob([bytes as Uint8Array<ArrayBuffer>]), fileName);
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(new Error("upload timed out")), HTTP_UPLOAD_TIMEOUT_MS);
  try {
    const response = await fetch(`${base}/api/upload`, { method: "POST", body: form, signal: abort.signal });
    if (!response.ok) throw new Error(`upload answered ${response.status}`);
    const reply: unknown = await response.json();
    const filePath = typeof reply === "object" && reply !== null ? (reply as { filePath?: unknown }).filePath : undefined;
    return typeof filePath === "string" ? filePath : "";
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Stores one file on the server and returns its stored path: a multipart POST
 * to the HTTP endpoint, else (no HTTP base, or any failure of that request)
 * the socket command `upload_file` with the bytes as numbers. An empty path
 * means the server stored nothing. The name is made a safe stored name
 * first (`makeSafeStoredName`).
 */
export async function uploadFile(name: string, content: Uint8Array | ArrayBuffer): Promise<string> {
  // Whatever the caller built, no name from outside reaches the server unsafe.
  const fileName = makeSafeStoredName(name);
  const bytes = content instanceof Uint8Array ? content : new Uint8Array(content);
  const base = getServerHttpBaseUrl();
  if (base) {
    try {
      return await uploadOverHttp(base, fileName, bytes);
    } catch {
      // The socket carries the upload instead.
    }
  }
  return sendWsCommand<string>("upload_file", { fileName, fileData: Array.from(bytes) });
}

export const getUpdateInfo = (platform: string, currentVersion: string) =>
  sendWsCommand<UpdateInfo>("get_update_info", { platform, currentVersion });
