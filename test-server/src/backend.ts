// The socket side: connections, the one reply per request, access rules,
// sessions, pushed events and the test hooks that bend replies.
import { createHash, randomBytes } from "node:crypto";
import type { WebSocket } from "ws";
import type { BaseContext, CommandSpec, CommandTable, Connection, DataChange } from "./context.ts";
import type { FileStore } from "./files.ts";
import { Params } from "./params.ts";
import { LoginThrottle, type ThrottleOptions } from "./pins.ts";
import {
  CommandError,
  ErrorCode,
  checkEventName,
  errorFrame,
  isRequest,
  parseRequest,
  successFrame,
  type EventFrame,
  type RequestFrame,
  type ResponseFrame,
} from "./protocol.ts";
import type { Store, UserRecord } from "./store.ts";

/** What the store keeps of a session token: its SHA-256 hash. */
const sessionKey = (token: string) => createHash("sha256").update(token).digest("hex");

export interface UpdateAnnouncement {
  platform: string;
  version: string;
  file: { name: string; size: number; sha256: string };
}

/** How `auth` is refused when a test asks: an error reply, or `authenticated` false. */
export type AuthRefusal = { mode: "error"; message: string } | { mode: "unauthenticated" };

export interface ReplyRule {
  /** Commands the rule applies to; none: every command. */
  commands?: string[];
  delayMs?: number;
  /** Holds the replies until the rule is removed (or the rules are cleared), then sends them. */
  hold?: boolean;
  drop?: boolean;
  /** Refuses the command with this message without running it (internal error code unless `failCode`). */
  fail?: string;
  failCode?: number;
  /** How many replies the rule affects; none: all. */
  times?: number;
}

interface ActiveRule extends ReplyRule {
  remaining: number;
  /** Settles when a holding rule lets its replies go. */
  released: Promise<void>;
  release: () => void;
}

export interface BackendOptions {
  store: Store;
  files: FileStore;
  /** How long a phone upload session accepts pages. */
  uploadSessionTtlMs: number;
  commands: CommandTable[];
  clock: () => number;
  throttle: ThrottleOptions;
  log: (line: string) => void;
  /** The largest statement file an import keeps. */
  maxStatementFileBytes: number;
}

export class Backend {
  readonly store: Store;
  readonly files: FileStore;
  readonly uploadSessionTtlMs: number;
  readonly throttle: LoginThrottle;
  readonly clock: () => number;
  readonly log: (line: string) => void;
  readonly maxStatementFileBytes: number;
  /** Update announcement sent with every `auth` reply, or null. */
  updateAnnouncement: UpdateAnnouncement | null = null;
  authRefusal: AuthRefusal | null = null;
  /** How many of the next HTTP uploads (`/api/upload`) to refuse with a server error, for tests. */
  failingUploads = 0;

  private readonly commands = new Map<string, CommandSpec>();
  private readonly connections = new Set<Connection>();
  private rules: ActiveRule[] = [];
  private nextConnectionId = 1;
  private readonly pendingTimers = new Set<NodeJS.Timeout>();
  /** Per key, the end of the last task `serially` queued under it. */
  private readonly queues = new Map<string, Promise<void>>();

  constructor(options: BackendOptions) {
    this.store = options.store;
    this.files = options.files;
    this.uploadSessionTtlMs = options.uploadSessionTtlMs;
    this.clock = options.clock;
    this.log = options.log;
    this.maxStatementFileBytes = options.maxStatementFileBytes;
    this.throttle = new LoginThrottle(options.throttle, options.clock);
    for (const table of options.commands) {
      for (const [name, command] of Object.entries(table)) {
        if (this.commands.has(name)) throw new Error(`Command ${name} is defined twice`);
        this.commands.set(name, command);
      }
    }
  }

  commandNames(): string[] {
    return [...this.commands.keys()];
  }

  // ---- connections -------------------------------------------------------

  attach(socket: WebSocket, remoteAddress: string): Connection {
    const conn: Connection = {
      id: this.nextConnectionId++,
      socket,
      remoteAddress,
      authenticated: false,
      userId: null,
      sessionToken: null,
    };
    this.connections.add(conn);
    socket.on("message", (data, isBinary) => {
      if (isBinary) {
        this.send(conn, errorFrame(null, { code: ErrorCode.INVALID_REQUEST, message: "Frames must be JSON text" }));
        return;
      }
      void this.handleText(conn, data.toString());
    });
    socket.on("close", () => this.connections.delete(conn));
    socket.on("error", (error) => this.log(`connection ${conn.id}: ${error.message}`));
    return conn;
  }

  connectionCount(): number {
    return this.connections.size;
  }

  /** Closes every connection; `terminate` drops them without a closing handshake. */
  closeConnections(options: { code?: number; reason?: string; terminate?: boolean } = {}): void {
    for (const conn of this.connections) {
      if (options.terminate) conn.socket.terminate();
      else conn.socket.close(options.code ?? 1001, options.reason ?? "closed by the server");
    }
  }

  shutdown(): void {
    for (const timer of this.pendingTimers) clearTimeout(timer);
    this.pendingTimers.clear();
    this.closeConnections({ terminate: true });
  }

  /**
   * Runs `task` once every task queued earlier under the same key has ended.
   * A command that checks, waits (a hash, a file, the accounting package) and
   * then writes runs this way, so that a second one of the same key starts
   * only after the first wrote, and its checks see what the first did.
   */
  serially<T>(key: string, task: () => Promise<T> | T): Promise<T> {
    const result = (this.queues.get(key) ?? Promise.resolve()).then(task);
    const end = result.then(
      () => {},
      () => {},
    );
    this.queues.set(key, end);
    void end.then(() => {
      if (this.queues.get(key) === end) this.queues.delete(key);
    });
    return result;
  }

  // ---- sessions ----------------------------------------------------------

  // Sessions are kept in the store, so that with a data file they survive a
  // restart; the store holds only a hash of each token, never the token.

  /** Signs the connection in as the user under a new session token, which it returns. */
  signIn(conn: Connection, user: UserRecord): string {
    const token = randomBytes(32).toString("base64url");
    this.store.data.sessions[sessionKey(token)] = user.id;
    this.store.changed();
    conn.userId = user.id;
    conn.sessionToken = token;
    return token;
  }

  /** Signs the connection in with an existing session token; false when the token signs nobody in. */
  resume(conn: Connection, token: string): boolean {
    const userId = this.sessionUser(token);
    const user = userId ? this.activeUser(userId) : null;
    if (!user) return false;
    conn.userId = user.id;
    conn.sessionToken = token;
    return true;
  }

  /** Ends a session: its token stops working and every connection it signed in is signed out. */
  revoke(token: string): void {
    this.endSession(sessionKey(token));
  }

  /** Ends every session of a user (the user was removed or deactivated). */
  revokeUser(userId: string): void {
    for (const [key, owner] of Object.entries(this.store.data.sessions)) if (owner === userId) this.endSession(key);
  }

  /** The user the connection is signed in as, while the session and the user are still valid. */
  currentUser(conn: Connection): UserRecord | null {
    if (!conn.userId || !conn.sessionToken || this.sessionUser(conn.sessionToken) !== conn.userId) return null;
    return this.activeUser(conn.userId);
  }

  private sessionUser(token: string): string | undefined {
    const key = sessionKey(token);
    return Object.hasOwn(this.store.data.sessions, key) ? this.store.data.sessions[key] : undefined;
  }

  private endSession(key: string): void {
    delete this.store.data.sessions[key];
    this.store.changed();
    for (const conn of this.connections) {
      if (conn.sessionToken !== null && sessionKey(conn.sessionToken) === key) {
        conn.userId = null;
        conn.sessionToken = null;
      }
    }
  }

  private activeUser(userId: string): UserRecord | null {
    return this.store.data.users.find((u) => u.id === userId && u.isActive) ?? null;
  }

  // ---- events ------------------------------------------------------------

  /** Pushes an event to every authenticated connection. */
  push(event: string, data: unknown): void {
    checkEventName(event);
    const frame: EventFrame = { event, data };
    for (const conn of this.connections) if (conn.authenticated) this.send(conn, frame);
  }

  /** Pushes an event to every connection signed in as a user that `accept` lets through. */
  pushWhere(event: string, data: unknown, accept: (user: UserRecord) => boolean): void {
    this.pushEach(event, (user) => (accept(user) ? data : undefined));
  }

  /** Pushes to every signed-in connection the payload `dataFor` gives its user; undefined: nothing. */
  pushEach(event: string, dataFor: (user: UserRecord) => unknown): void {
    checkEventName(event);
    for (const conn of this.connections) {
      const user = conn.authenticated ? this.currentUser(conn) : null;
      if (!user) continue;
      const data = dataFor(user);
      if (data !== undefined) this.send(conn, { event, data });
    }
  }

  // ---- test hooks on replies ----------------------------------------------

  addReplyRule(rule: ReplyRule): () => void {
    let release = () => {};
    const released = new Promise<void>((resolve) => {
      release = resolve;
    });
    const active: ActiveRule = { ...rule, remaining: rule.times ?? Number.POSITIVE_INFINITY, released, release };
    this.rules.push(active);
    return () => {
      this.rules = this.rules.filter((r) => r !== active);
      active.release();
    };
  }

  clearReplyRules(): void {
    for (const rule of this.rules) rule.release();
    this.rules = [];
  }

  /** The first rule with uses left for the command: a refusal (taken before the command runs) or a reply rule. */
  private takeRule(command: string, refusal: boolean): ActiveRule | null {
    const rule = this.rules.find(
      (r) => r.remaining > 0 && (r.fail !== undefined) === refusal && (!r.commands || r.commands.includes(command)),
    );
    if (!rule) return null;
    rule.remaining -= 1;
    return rule;
  }

  // ---- requests ----------------------------------------------------------

  private async handleText(conn: Connection, text: string): Promise<void> {
    const parsed = parseRequest(text);
    if (!isRequest(parsed)) {
      this.send(conn, parsed);
      return;
    }
    const events: DataChange[] = [];
    let reply: ResponseFrame;
    try {
      const result = await this.run(conn, parsed, events);
      reply = successFrame(parsed.id, result);
    } catch (error) {
      events.length = 0;
      reply = errorFrame(parsed.id, this.describe(parsed.command, error));
    }
    await this.deliver(conn, parsed.command, reply);
    for (const change of events) this.push("DATA_CHANGED", change);
  }

  private async run(conn: Connection, request: RequestFrame, events: DataChange[]): Promise<unknown> {
    const command = this.commands.get(request.command);
    if (!command) throw new CommandError(ErrorCode.UNKNOWN_COMMAND, `Unknown command: ${request.command}`);
    const refusal = this.takeRule(request.command, true);
    if (refusal) throw new CommandError(refusal.failCode ?? ErrorCode.INTERNAL, refusal.fail ?? "");
    if (request.command !== "auth" && !conn.authenticated) {
      throw new CommandError(ErrorCode.NOT_AUTHENTICATED, "Not authenticated: send auth first");
    }
    const user = this.currentUser(conn);
    const clientId = typeof request.params.client_id === "string" ? request.params.client_id : undefined;
    const ctx: BaseContext = {
      backend: this,
      store: this.store,
      conn,
      user,
      clientId,
      now: () => new Date(this.clock()),
      dataChanged: (change) => events.push(clientId === undefined ? change : { ...change, client_id: clientId }),
    };
    const params = new Params(request.params);
    if (command.access === "public") return await command.run(params, ctx);
    if (!user) throw new CommandError(ErrorCode.NOT_SIGNED_IN, "Not signed in");
    if (command.access === "admin" && user.role !== "ADMIN") {
      throw new CommandError(ErrorCode.FORBIDDEN, "Only an administrator may do this");
    }
    const result = await command.run(params, { ...ctx, user });
    return result;
  }

  private describe(command: string, error: unknown): ResponseFrame["error"] & object {
    if (error instanceof CommandError) {
      return error.data === undefined
        ? { code: error.code, message: error.message }
        : { code: error.code, message: error.message, data: error.data };
    }
    const message = error instanceof Error ? error.message : String(error);
    this.log(`command ${command} failed: ${error instanceof Error ? (error.stack ?? message) : message}`);
    return { code: ErrorCode.INTERNAL, message: `Internal server error: ${message}` };
  }

  private async deliver(conn: Connection, command: string, reply: ResponseFrame): Promise<void> {
    const rule = this.takeRule(command, false);
    if (rule?.delayMs) {
      await new Promise<void>((resolve) => {
        const timer = setTimeout(() => {
          this.pendingTimers.delete(timer);
          resolve();
        }, rule.delayMs);
        this.pendingTimers.add(timer);
      });
    }
    if (rule?.hold) await rule.released;
    if (rule?.drop) return;
    this.send(conn, reply);
  }

  private send(conn: Connection, frame: ResponseFrame | EventFrame): void {
    if (conn.socket.readyState === conn.socket.OPEN) conn.socket.send(JSON.stringify(frame));
  }
}
