// Starts the stand-in: one HTTP server whose /ws path upgrades to the socket.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createServer, type IncomingMessage } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import type { Duplex } from "node:stream";
import { fileURLToPath } from "node:url";
import { WebSocketServer } from "ws";
import { Backend, type ReplyRule, type UpdateAnnouncement } from "./backend.ts";
import { backupCommands, backupOf } from "./commands/backup.ts";
import { documentCommands } from "./commands/documents.ts";
import {
  alertPaymentActions,
  notificationCommands,
  raiseActionItem,
  sendNotification,
  type ActionItemInput,
  type NotificationInput,
  type PaymentAlert,
  type WireActionItem,
} from "./commands/notifications.ts";
import { settingsCommands } from "./commands/settings.ts";
import { reminderCommands, reminderControl, startReminderChecker } from "./commands/reminders.ts";
import { recordMatchedVoucher, tallyCommands } from "./commands/tally.ts";
import { demoReceiptVouchers, tallyMatchCommands } from "./commands/tallyMatch.ts";
import { tallyPackageOf, type TallyPackageHooks } from "./commands/tallyPackage.ts";
import { announceUpdate, updateCommands } from "./commands/updates.ts";
import { addUser, userCommands, wireUser } from "./commands/users.ts";
import { seedDemo } from "./demo.ts";
import { FileStore } from "./files.ts";
import { createHttpHandler, defaultWebExportDir } from "./http.ts";
import { DEFAULT_THROTTLE, type ThrottleOptions } from "./pins.ts";
import { recordCommands } from "./records/commands.ts";
import { autoAddCommands } from "./statements/autoAdd.ts";
import { MAX_STATEMENT_FILE_BYTES, statementCommands } from "./statements/commands.ts";
import { seedStatements, type StatementSeed } from "./statements/seed.ts";
import { Store, emptyData, readDataFile, type Role, type UserPermission } from "./store.ts";

export const PACKAGE_DIR = resolve(dirname(fileURLToPath(import.meta.url)), "..");

/** Every command area; a new page's commands join here. */
const COMMAND_AREAS = [
  userCommands,
  recordCommands,
  settingsCommands,
  documentCommands,
  tallyCommands,
  tallyMatchCommands,
  statementCommands,
  autoAddCommands,
  notificationCommands,
  reminderCommands,
  updateCommands,
  backupCommands,
];

export interface ServerOptions {
  /** Default 127.0.0.1. */
  host?: string;
  /** Default 0: a free port. */
  port?: number;
  /** JSON file the store is loaded from (when it exists) and saved to after changes. */
  dataFile?: string;
  /** Fill a store that starts empty with the demonstration data. */
  demo?: boolean;
  /** Working year of the demonstration payments; default the current year. */
  demoYear?: number;
  /** Folder of uploaded files; default a new temporary folder, removed at close. */
  storageDir?: string;
  /** Folder of the web export that holds the phone page; default ../web/out when it exists. */
  webExportDir?: string | null;
  /** Folder of installers for /downloads/; default none. */
  downloadsDir?: string | null;
  /** The update announcement held from the start (sent with every `auth` reply); default none. */
  updateAnnouncement?: UpdateAnnouncement | null;
  /** Origins whose pages may read the HTTP answers; default any ("*"). */
  corsOrigins?: string[];
  /** Milliseconds since 1970; tests pass their own clock. */
  clock?: () => number;
  loginThrottle?: Partial<ThrottleOptions>;
  /** Lifetime of a phone upload session; default 30 minutes. */
  uploadSessionTtlMs?: number;
  /** Largest accepted upload; default 100 MiB. */
  maxUploadBytes?: number;
  /** Largest page a phone may upload into a session; default 50 MiB. */
  maxPhoneUploadBytes?: number;
  /** Largest statement file `import_bank_statement` keeps; default 20 MiB. */
  maxStatementFileBytes?: number;
  /** How often the reminder checker evaluates the active rules; default 60 s, 0: never on its own. */
  reminderCheckIntervalMs?: number;
  /** Time between the steps of a simulated backup run or connection test; default 250 ms. */
  backupStepMs?: number;
  /** Serve the test controls under /__test/ (for test suites in other processes). */
  testHooks?: boolean;
  /** Receives the log lines; default: none. */
  log?: (line: string) => void;
}

export interface TestUser {
  name: string;
  pin: string;
  role?: Role;
  isActive?: boolean;
  permissions?: UserPermission[];
}

/** What tests use to bend the server. */
export interface TestHooks {
  /** Pushes an event to every authenticated connection. */
  push(event: string, data?: unknown): void;
  /** Holds back the replies of the named commands (all when none) by `ms`; returns a function that ends it. */
  delayReplies(ms: number, rule?: Omit<ReplyRule, "delayMs" | "drop" | "hold">): () => void;
  /**
   * Runs the named commands (all when none) but holds their replies back until the returned
   * function is called, which sends them: a test acts while a command is under way for as long as it needs.
   */
  holdReplies(rule?: Omit<ReplyRule, "delayMs" | "drop" | "hold">): () => void;
  /** Runs the commands but sends no reply; returns a function that ends it. */
  dropReplies(rule?: Omit<ReplyRule, "delayMs" | "drop" | "hold">): () => void;
  /** Refuses the named commands (all when none) with `message` without running them; returns a function that ends it. */
  failCommands(message: string, rule?: Pick<ReplyRule, "commands" | "times" | "failCode">): () => void;
  clearReplyRules(): void;
  /** Closes every socket (with a closing handshake unless `terminate`). */
  closeConnections(options?: { code?: number; reason?: string; terminate?: boolean }): void;
  connectionCount(): number;
  /** The simulated accounting package: unreachable, slow, refusing the next post, new ledgers, matched vouchers. */
  tally: TallyTestHooks;
  /** "error": `auth` fails with the message; "unauthenticated": it answers `authenticated` false; null: normal. */
  refuseAuth(mode: "error" | "unauthenticated" | null, message?: string): void;
  /** The update announcement of every `auth` reply. */
  setUpdateAnnouncement(announcement: UpdateAnnouncement | null): void;
  /** Makes the update announcement and pushes it as `APP_UPDATE_AVAILABLE` to every connected client. */
  announceUpdate(announcement: UpdateAnnouncement | null): void;
  createUser(user: TestUser): Promise<ReturnType<typeof wireUser>>;
  /** The reminder checker: one check now (the rules it evaluated), or a new interval (0: never on its own). */
  reminders: {
    checkNow(): { id: string; triggered: boolean; status: string }[];
    setInterval(ms: number): void;
  };
  /** Answers the next `times` HTTP uploads (`/api/upload`) with a server error and keeps nothing. */
  failUploads(times?: number): void;
  /** Puts statement lines, their imported file and links into the store and tells the clients. */
  seedStatements(seed: StatementSeed): ReturnType<typeof seedStatements>;
  /** Adds an action item (pushing `ACTION_ITEMS_CHANGED` to the users who may see it). */
  raiseActionItem(item: ActionItemInput): WireActionItem;
  /** Keeps a notification for catch-up and pushes `NOTIFICATION` to the users who may see it. */
  sendNotification(notification: NotificationInput): void;
  /** Pushes `PAYMENT_ACTION_NEEDED` with the alerts each signed-in user may see. */
  alertPaymentActions(alerts: PaymentAlert[]): void;
  /** The simulated backup: time between steps, and a refusing SFTP server (null: it answers). */
  backup: {
    setStepMs(ms: number): void;
    failConnection(message: string | null): void;
    /** Holds a run or test in progress before its next step (true), or lets it go on (false). */
    hold(on: boolean): void;
  };
}

export interface TallyTestHooks extends TallyPackageHooks {
  /** The package already holds this bank entry voucher for the record (not made by a post): the flag is set. */
  matchVoucher(match: {
    entityType: string;
    entityId: string;
    voucherNumber: string;
    voucherDate: string;
    voucherType?: string;
  }): void;
}

export interface RunningServer {
  host: string;
  port: number;
  /** HTTP base, e.g. http://127.0.0.1:2577 */
  url: string;
  /** Socket URL, e.g. ws://127.0.0.1:2577/ws */
  wsUrl: string;
  store: Store;
  storageDir: string;
  hooks: TestHooks;
  close(): Promise<void>;
}

function tallyHooks(backend: Backend): TallyTestHooks {
  const pkg = tallyPackageOf(backend);
  return {
    setUnreachable: (unreachable) => pkg.setUnreachable(unreachable),
    setDelay: (ms) => pkg.setDelay(ms),
    failNextPost: (failure) => pkg.failNextPost(failure),
    addLedger: (ledger) => pkg.addLedger(ledger),
    addReceiptVoucher: (voucher) => pkg.addReceiptVoucher(voucher),
    reset: () => pkg.reset(),
    matchVoucher: (match) => recordMatchedVoucher(backend.store, new Date(backend.clock()), match),
  };
}

function loadStore(options: ServerOptions): Store {
  const file = options.dataFile ? resolve(options.dataFile) : null;
  const data = file && existsSync(file) ? readDataFile(file) : emptyData();
  return new Store(data, file);
}

export async function startServer(options: ServerOptions = {}): Promise<RunningServer> {
  const host = options.host ?? "127.0.0.1";
  const clock = options.clock ?? Date.now;
  const log = options.log ?? (() => {});
  const store = loadStore(options);
  if (options.demo && store.data.users.length === 0) await seedDemo(store, new Date(clock()), options.demoYear);

  const temporaryStorage = options.storageDir ? null : mkdtempSync(join(tmpdir(), "velk-storage-"));
  const files = new FileStore(options.storageDir ?? temporaryStorage!, options.maxUploadBytes ?? 100 * 1024 * 1024);
  const backend = new Backend({
    store,
    files,
    commands: COMMAND_AREAS,
    clock,
    throttle: { ...DEFAULT_THROTTLE, ...options.loginThrottle },
    uploadSessionTtlMs: options.uploadSessionTtlMs ?? 30 * 60_000,
    log,
    maxStatementFileBytes: options.maxStatementFileBytes ?? MAX_STATEMENT_FILE_BYTES,
  });
  backend.updateAnnouncement = options.updateAnnouncement ?? null;
  const reminderChecker = startReminderChecker(backend, options.reminderCheckIntervalMs ?? 60_000);
  const backup = backupOf(backend);
  if (options.backupStepMs !== undefined) backup.stepMs = options.backupStepMs;

  // The demonstration package holds receipt vouchers for some of the receipts, for the receipt check.
  if (options.demo) {
    for (const voucher of demoReceiptVouchers(store.recordsOf("BANK_RECEIPT")))
      tallyPackageOf(backend).addReceiptVoucher(voucher);
  }

  const webExportDir =
    options.webExportDir === undefined
      ? existsSync(defaultWebExportDir(PACKAGE_DIR))
        ? defaultWebExportDir(PACKAGE_DIR)
        : null
      : options.webExportDir;

  let boundPort = 0;
  const server = createServer(
    createHttpHandler({
      backend,
      webExportDir: webExportDir ? resolve(webExportDir) : null,
      downloadsDir: options.downloadsDir ? resolve(options.downloadsDir) : null,
      corsOrigins: options.corsOrigins ?? ["*"],
      fallbackHost: () => `${host.includes(":") ? `[${host}]` : host}:${boundPort}`,
      testHooks: options.testHooks ?? false,
      maxPhoneUploadBytes: options.maxPhoneUploadBytes ?? 50 * 1024 * 1024,
    }),
  );
  const sockets = new WebSocketServer({ noServer: true, maxPayload: 256 * 1024 * 1024 });
  server.on("upgrade", (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    const path = (req.url ?? "").split("?")[0];
    if (path !== "/ws") {
      socket.end("HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n");
      return;
    }
    sockets.handleUpgrade(req, socket, head, (ws) => {
      const conn = backend.attach(ws, req.socket.remoteAddress ?? "unknown");
      log(`connection ${conn.id} opened from ${conn.remoteAddress}`);
      ws.on("close", () => log(`connection ${conn.id} closed`));
    });
  });

  await new Promise<void>((resolveListen, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, host, () => {
      server.off("error", reject);
      resolveListen();
    });
  });
  boundPort = (server.address() as AddressInfo).port;
  const urlHost = host.includes(":") ? `[${host}]` : host;

  const hooks: TestHooks = {
    push: (event, data = null) => backend.push(event, data),
    delayReplies: (ms, rule = {}) => backend.addReplyRule({ ...rule, delayMs: ms }),
    holdReplies: (rule = {}) => backend.addReplyRule({ ...rule, hold: true }),
    dropReplies: (rule = {}) => backend.addReplyRule({ ...rule, drop: true }),
    failCommands: (message, rule = {}) => backend.addReplyRule({ ...rule, fail: message }),
    clearReplyRules: () => backend.clearReplyRules(),
    closeConnections: (closeOptions) => backend.closeConnections(closeOptions),
    connectionCount: () => backend.connectionCount(),
    tally: tallyHooks(backend),
    refuseAuth: (mode, message = "Authentication refused") => {
      backend.authRefusal = mode === null ? null : mode === "error" ? { mode, message } : { mode };
    },
    setUpdateAnnouncement: (announcement) => {
      backend.updateAnnouncement = announcement;
    },
    announceUpdate: (announcement) => announceUpdate(backend, announcement),
    failUploads: (times = 1) => {
      backend.failingUploads = times;
    },
    seedStatements: (seed) => seedStatements(backend, seed),
    raiseActionItem: (item) => raiseActionItem(backend, item),
    sendNotification: (notification) => sendNotification(backend, notification),
    alertPaymentActions: (alerts) => alertPaymentActions(backend, alerts),
    createUser: async (user) => wireUser(await addUser(store, { role: "USER", ...user }, new Date(clock()))),
    backup: {
      setStepMs: (ms) => {
        backup.stepMs = ms;
      },
      failConnection: (message) => {
        backup.connectionFailure = message;
      },
      hold: (on) => backup.hold(on),
    },
    reminders: {
      checkNow: () => reminderControl(backend, { checkNow: true }).checked,
      setInterval: (ms) => reminderChecker.setInterval(ms),
    },
  };

  let closed = false;
  return {
    host,
    port: boundPort,
    url: `http://${urlHost}:${boundPort}`,
    wsUrl: `ws://${urlHost}:${boundPort}/ws`,
    store,
    storageDir: files.root,
    hooks,
    async close() {
      if (closed) return;
      closed = true;
      reminderChecker.stop();
      backup.stop();
      backend.shutdown();
      sockets.close();
      server.closeAllConnections();
      await new Promise<void>((resolveClose) => server.close(() => resolveClose()));
      store.flush();
      if (temporaryStorage) rmSync(temporaryStorage, { recursive: true, force: true });
    },
  };
}
