// A test double of the desktop program's native side, injected into the page
// in place of the window's script message handler. It records every call and
// answers the local commands the interface uses; the state lives in the test
// process, so it survives reloads the way the real configuration file does.

import type { BrowserContext, Page } from "playwright-core";

const MIB = 1024 * 1024;
/** The most the window's read_file_bytes reads without a smaller limit. */
const MAX_READ_FILE_BYTES = 100 * MIB;

/** A file dropped on the window: where the file manager has it, and its content. */
export interface DroppedFile {
  path: string;
  bytes: Uint8Array;
}

export interface DropInPage {
  paths: string[];
  position: { x: number; y: number };
}

/**
 * The page side of a drop, as the window reports one from a file manager:
 * the pointer moves over the point, then the files are dropped there.
 * Self-contained: the lanes send it to the page.
 */
export async function dropInPage({ paths, position }: DropInPage): Promise<void> {
  const receiver = (window as unknown as { __velk_ipc?: { event(name: string, payload: unknown): void } }).__velk_ipc;
  const deliver = (payload: unknown) => receiver?.event("velk://drag-drop", payload);
  deliver({ type: "over", position });
  // The panel finds the tile under the pointer once per animation frame.
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  deliver({ type: "drop", paths, position });
}

export interface NativeCall {
  command: string;
  args: Record<string, unknown>;
}

export interface AppConfigRecord {
  server_url: string | null;
  db_path: string | null;
  attachments_path: string | null;
  logs_dir: string | null;
  silent_update: boolean | null;
}

export interface ServerConnectionStatus {
  connected: boolean;
  url: string | null;
  error: string | null;
}

type Reply = { ok: true; value: unknown } | { ok: false; value: string };

/** A `download_update` call the test answers: progress reports, then success or failure. */
export interface PendingDownload {
  args: Record<string, unknown>;
  /** Reports progress as the native side does (for this call's file unless `fileName` is given). */
  progress(downloaded: number, total: number | null, fileName?: string): Promise<void>;
  succeed(installerPath: string): void;
  fail(message: string): void;
}

/** Where the double pretends to keep downloaded installers. */
export const UPDATES_DIR = "/home/bookkeeper/.cache/velk/updates";

export const APP_VERSION = "3.2.8";

function text(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

/**
 * The page's side of the double, run before the page's own scripts: the
 * window's script message handler, answered through `__velkNativeDouble`
 * (a binding to the test process that each lane provides).
 */
export function installNativeShim(): void {
  type Message = { id: number; cmd: string; args?: unknown };
  type Double = (cmd: string, args: unknown) => Promise<{ ok: boolean; value: unknown }>;
  const w = window as unknown as {
    webkit?: unknown;
    __velkNativeDouble: Double;
    __velk_ipc?: { reply(id: number, ok: boolean, value: unknown): void };
  };
  w.webkit = {
    messageHandlers: {
      velk: {
        postMessage(message: Message) {
          void w
            .__velkNativeDouble(message.cmd, message.args ?? {})
            .then((reply) => w.__velk_ipc?.reply(message.id, reply.ok, reply.value));
        },
      },
    },
  };
}

export class NativeDouble {
  readonly calls: NativeCall[] = [];
  config: AppConfigRecord = {
    server_url: null,
    db_path: null,
    attachments_path: null,
    logs_dir: null,
    silent_update: null,
  };
  status: ServerConnectionStatus = { connected: false, url: null, error: null };
  /** Commands that fail, with their error text. */
  readonly failures = new Map<string, string>();
  /** The answer to a request for permission to show operating-system notifications. */
  notificationPermission: "granted" | "denied" | "default" = "granted";
  /** Files dropped on the window: their paths and contents, the only files `read_file_bytes` reads. */
  readonly droppedFiles = new Map<string, Uint8Array>();
  private nextListenerId = 1;
  private readonly downloads: PendingDownload[] = [];
  private readonly downloadWaiters: ((download: PendingDownload) => void)[] = [];
  private page: Page | null = null;

  /** Installs the double into every page of the context, before any page script runs. */
  async install(context: BrowserContext): Promise<void> {
    await context.exposeBinding("__velkNativeDouble", (source, command: string, args: unknown) => {
      this.page = source.page;
      return this.handle(command, (args ?? {}) as Record<string, unknown>);
    });
    await context.addInitScript(installNativeShim);
  }

  /** The configuration as a server address the native side is connected to. */
  connectTo(url: string): void {
    this.config.server_url = url;
    this.status = { connected: true, url, error: null };
  }

  /**
   * Drops files on the window of `page` at a point (CSS pixels from the top
   * left corner of the page), as the window reports a drop from a file
   * manager: the pointer moves over that point, then the files are dropped.
   */
  async dropFiles(page: Page, files: DroppedFile[], position: { x: number; y: number }) {
    await page.evaluate(dropInPage, this.holdDropped(files, position));
  }

  /**
   * Keeps files about to be dropped, the only ones `read_file_bytes` reads,
   * and answers what `dropInPage` needs to drop them at the point.
   */
  holdDropped(files: DroppedFile[], position: { x: number; y: number }): DropInPage {
    for (const file of files) this.droppedFiles.set(file.path, file.bytes);
    return { paths: files.map((file) => file.path), position };
  }

  /** Delivers a native event to the page's listeners, as the window does. */
  async emit(page: Page, event: string, payload: unknown): Promise<void> {
    await page.evaluate(
      ({ name, data }) =>
        (window as unknown as { __velk_ipc?: { event(name: string, payload: unknown): void } }).__velk_ipc?.event(name, data),
      { name: event, data: payload },
    );
  }

  /** The next `download_update` call not yet answered (waiting for one when none is pending). */
  nextDownload(): Promise<PendingDownload> {
    const pending = this.downloads.shift();
    if (pending) return Promise.resolve(pending);
    return new Promise((resolve) => this.downloadWaiters.push(resolve));
  }

  /** The lines the page wrote into the native log, as "level message". */
  logLines(): string[] {
    return this.callsOf("log_message").map(({ args }) => `${String(args.level)} ${String(args.message)}`);
  }

  /** The operating-system notifications shown, in order. */
  notifications(): { title: unknown; body: unknown }[] {
    return this.callsOf("plugin:notification|notify").map(({ args }) => ({ title: args.title, body: args.body }));
  }

  callsOf(command: string): NativeCall[] {
    return this.calls.filter((call) => call.command === command);
  }

  private startDownload(args: Record<string, unknown>): Promise<Reply> {
    return new Promise((resolve) => {
      const download: PendingDownload = {
        args,
        progress: async (downloaded, total, fileName) => {
          if (!this.page) throw new Error("no page has called the double yet");
          await this.emit(this.page, "UPDATE_DOWNLOAD_PROGRESS", {
            file_name: fileName ?? args.fileName,
            downloaded,
            total,
          });
        },
        succeed: (installerPath) => resolve({ ok: true, value: installerPath }),
        fail: (message) => resolve({ ok: false, value: message }),
      };
      const waiter = this.downloadWaiters.shift();
      if (waiter) waiter(download);
      else this.downloads.push(download);
    });
  }

  handle(command: string, args: Record<string, unknown>): Reply | Promise<Reply> {
    this.calls.push({ command, args });
    const failure = this.failures.get(command);
    if (failure !== undefined) return { ok: false, value: failure };
    switch (command) {
      case "get_app_config":
        return { ok: true, value: { ...this.config } };
      case "save_app_config":
        this.config = {
          server_url: text(args.serverUrl),
          db_path: text(args.dbPath),
          attachments_path: text(args.attachmentsPath),
          logs_dir: text(args.logsDir),
          silent_update: typeof args.silentUpdate === "boolean" ? args.silentUpdate : this.config.silent_update,
        };
        return { ok: true, value: null };
      case "get_server_connection_status":
        return { ok: true, value: { ...this.status } };
      case "get_updater_info":
        return {
          ok: true,
          value: { version: APP_VERSION, platform: "darwin", silentUpdate: this.config.silent_update === true },
        };
      case "log_message":
        return { ok: true, value: null };
      case "set_window_theme":
        if (!["light", "dark", "system"].includes(String(args.theme)))
          return { ok: false, value: "invalid args `theme` for command `set_window_theme`" };
        return { ok: true, value: null };
      case "download_update":
        return this.startDownload(args);
      case "launch_installer":
        return { ok: true, value: null };
      case "plugin:notification|is_permission_granted":
        return { ok: true, value: this.notificationPermission === "granted" };
      case "plugin:notification|request_permission":
        return { ok: true, value: this.notificationPermission };
      case "plugin:notification|notify":
        return { ok: true, value: null };
      case "plugin:event|listen":
        return { ok: true, value: this.nextListenerId++ };
      case "plugin:event|unlisten":
        return { ok: true, value: null };
      case "read_file_bytes": {
        const bytes = this.droppedFiles.get(String(args.path));
        if (!bytes)
          return {
            ok: false,
            value: `Failed to read file '${String(args.path)}': only files dropped on the window can be read`,
          };
        // As the window does: a file over the given limit is refused before it is read.
        const limit = typeof args.maxBytes === "number" ? Math.min(args.maxBytes, MAX_READ_FILE_BYTES) : MAX_READ_FILE_BYTES;
        if (bytes.length > limit) {
          const name = String(args.path).slice(String(args.path).lastIndexOf("/") + 1);
          const mb = (size: number) => `${(Math.round((size * 10) / MIB) / 10).toFixed(1)} MB`;
          return { ok: false, value: `${name} is too large (${mb(bytes.length)}); the limit is ${mb(limit)}` };
        }
        return { ok: true, value: Array.from(bytes) };
      }
      default:
        return { ok: false, value: `command ${command} not handled` };
    }
  }
}
