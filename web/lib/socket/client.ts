// The socket client: opens the socket of an address (probing one given
// without a scheme), runs the handshake, sends commands and matches their
// replies, raises server pushes as window events, publishes its status and
// reconnects with back-off after an established connection is lost. This
// file holds the life of one connection; the probing, the handshake, the
// order in which received frames are handled, the table of unanswered
// requests, the reconnection schedule, the fan-out of status and events, the
// stored session and the handshake identity are parts of their own beside it.

import { logger as defaultLogger, type Logger } from "../logger";
import type { UpdateAnnouncement } from "../types";
import { hasConnectionScheme, normalizeWsUrl } from "../urlRules";
import { isSuccess, replyErrorText, type AuthResult, type WsResponse } from "../wsProtocol";
import {
  BOTH_PROBES_FAILED,
  CONNECTION_CANCELLED,
  DEFAULT_TIMINGS,
  NOT_CONNECTED,
  SOCKET_CONNECTING,
  SOCKET_OPEN,
  unreachableText,
  type ClientIdentity,
  type ConnectionStatus,
  type ProbeFetch,
  type SocketLike,
  type WSClientOptions,
  type WSClientTimings,
} from "./connection";
import { ConnectionAttempt, detachSocket } from "./attempt";
import { StatusChannel, raiseEvent, readFrame } from "./fanOut";
import { authenticate } from "./handshake";
import { nativeUpdaterIdentity } from "./identity";
import { FrameQueue, isLargeFrame } from "./frameQueue";
import { connectByProbe, type ProbeRun } from "./probe";
import { ReconnectSchedule } from "./reconnectSchedule";
import { RequestTable } from "./requestTable";
import { SessionToken } from "./storedSession";

/** One call of `connect`; cancelled by `disconnect`, `cancelConnect` or the next `connect`. */
interface ConnectRun extends ProbeRun {
  cancelled: boolean;
  fail(error: Error): void;
}

/** The text form of a failure, as shown after "Authentication failed: ". */
function failureText(failure: unknown): string {
  return String(failure);
}

export class WSClient {
  private ws: SocketLike | null = null;
  private url: string | null = null;
  private isDisposed = false;
  private endedAtRequest = false;
  private wasEverConnected = false;

  private attempt: ConnectionAttempt | null = null;
  private run: ConnectRun | null = null;

  private readonly timings: WSClientTimings;
  private readonly log: Logger;
  private readonly createSocket: (url: string) => SocketLike;
  private readonly probeFetch: ProbeFetch;
  private readonly identity: () => Promise<ClientIdentity>;
  private readonly events: () => EventTarget | undefined;
  private readonly requests: RequestTable;
  private readonly reconnect: ReconnectSchedule;
  private readonly statusChannel: StatusChannel;
  private readonly session: SessionToken;
  private readonly frames: FrameQueue;

  constructor(options: WSClientOptions = {}) {
    this.timings = { ...DEFAULT_TIMINGS, ...options.timings };
    this.log = options.logger ?? defaultLogger;
    this.createSocket = options.createSocket ?? ((url) => new WebSocket(url) as unknown as SocketLike);
    this.probeFetch = options.fetch ?? ((url, init) => fetch(url, init));
    this.identity = options.updaterIdentity ?? (() => nativeUpdaterIdentity(this.log));
    this.events = options.events ?? (() => (typeof window === "undefined" ? undefined : window));
    this.requests = new RequestTable(this.log);
    this.reconnect = new ReconnectSchedule(this.timings);
    this.statusChannel = new StatusChannel(this.log);
    this.frames = new FrameQueue(this.log);
    this.session = new SessionToken(
      options.storage ?? (() => (typeof localStorage === "undefined" ? undefined : localStorage)),
    );
  }

  // Status ------------------------------------------------------------------

  /** A copy of the current status. */
  get status(): ConnectionStatus {
    return this.statusChannel.status;
  }

  /** Adds a listener and calls it at once with the current status; returns its removal. */
  subscribe(listener: (status: ConnectionStatus) => void): () => void {
    return this.statusChannel.subscribe(listener);
  }

  /** Merges the given fields into the status and tells every listener, in subscription order. */
  setStatus(update: Partial<ConnectionStatus>): void {
    this.statusChannel.set(update);
  }

  /**
   * Whether the connection was ended on the user's request (`disconnect` or
   * `cancelConnect`) and no `connect` came since: the window then stays
   * without a connection until its user connects again.
   */
  get endedByUser(): boolean {
    return this.isDisposed;
  }

  /**
   * Whether the user's own Disconnect (or Cancel of a connect under way)
   * ended the connection and no `connect` came since; false when the
   * connection was ended because a connect of the user's failed
   * (`cancelConnect({ failed: true })`).
   */
  get disconnectedAtRequest(): boolean {
    return this.isDisposed && this.endedAtRequest;
  }

  // Session token -------------------------------------------------------------

  get currentSessionToken(): string | null {
    return this.session.current;
  }

  /** Remembers the token; stores it with the current URL, or removes the stored one when none. */
  setSessionToken(token: string | null | undefined): void {
    this.session.set(token, this.url);
  }

  /** Takes the stored token when it was issued for `url`; otherwise forgets any token. */
  adoptStoredSession(url: string): void {
    this.session.adopt(url);
  }

  // Connecting ------------------------------------------------------------------

  /** Connects to a server address; completes once the handshake succeeded. */
  connect(address: string): Promise<void> {
    this.cancelRun();
    this.reconnect.cancel();
    this.isDisposed = false;
    this.endedAtRequest = false;
    this.wasEverConnected = false;

    let fail!: (error: Error) => void;
    const cancelled = new Promise<never>((_, reject) => {
      fail = reject;
    });
    const run: ConnectRun = { cancelled: false, abort: new AbortController(), fail };
    this.run = run;

    const work = this.runConnect(address, run);
    // Whichever settles first decides; the loser's outcome is dropped.
    work.catch(() => undefined);
    cancelled.catch(() => undefined);
    return Promise.race([work, cancelled]).finally(() => {
      if (this.run === run) this.run = null;
    });
  }

  private async runConnect(typed: string, run: ConnectRun): Promise<void> {
    const address = typed.trim();
    if (hasConnectionScheme(address)) {
      const withLowerScheme = address.replace(/^[a-z]+:\/\//i, (scheme) => scheme.toLowerCase());
      const url = normalizeWsUrl(withLowerScheme);
      this.beginSocket(url);
      this.log.info(`[WSClient] Connecting to ${url}`);
      await this.createConnection(url, this.timings.openTimeoutMs);
      return;
    }

    // No socket URL is known until a probe answers: the one of an earlier
    // connection would stand beside this connect's errors.
    this.setStatus({ state: "connecting", error: "Probing server...", url: null });
    try {
      await connectByProbe(address, run, {
        fetch: this.probeFetch,
        log: this.log,
        connectTo: (url) => {
          this.beginSocket(url);
          return this.createConnection(url, this.timings.openTimeoutMs);
        },
      });
    } catch (failure) {
      if (failure instanceof Error && failure.message === BOTH_PROBES_FAILED) {
        this.setStatus({ error: BOTH_PROBES_FAILED, state: "disconnected", connected: false });
      }
      throw failure;
    }
  }

  /** Takes `url` as the socket URL of this connect. */
  private beginSocket(url: string): void {
    this.url = url;
    this.session.adopt(url);
    this.reconnect.reset();
    this.setStatus({ state: "connecting", url, error: null });
  }

  /** Opens one socket to `url` and runs the handshake on it. */
  private createConnection(url: string, timeoutMs: number): Promise<void> {
    this.requests.rejectAll("Connection reset");
    this.abandonAttempt(new Error("Connection reset"));
    this.closeConnection();

    const attempt = new ConnectionAttempt(url);
    this.attempt = attempt;
    let socket: SocketLike;
    try {
      socket = this.createSocket(url);
    } catch (failure) {
      this.log.error("[WSClient] Failed to create connection:", failure);
      this.setStatus({ error: `Connection failed: ${failureText(failure)}`, state: "disconnected" });
      if (!this.isDisposed && this.wasEverConnected) this.scheduleReconnect();
      attempt.reject(failure);
      return attempt.done;
    }
    this.ws = socket;
    attempt.startOpenTimer(timeoutMs, () => {
      if (this.attempt !== attempt || attempt.opened) return;
      const text = `Connection timed out after ${timeoutMs / 1000}s — check the server URL and port`;
      this.log.warn(`[WSClient] ${text}`);
      this.closeConnection();
      this.setStatus({ error: text, state: "disconnected", connected: false });
      // A reconnection goes on after a time-out, as after a socket that closes before opening.
      if (!this.isDisposed && this.wasEverConnected) this.scheduleReconnect();
      attempt.reject(new Error(text));
    });
    attempt.attach(socket, () => this.ws === socket, {
      open: () => {
        attempt.opened = true;
        attempt.stopOpenTimer();
        this.log.info(`[WSClient] WebSocket connected to ${url}`);
        this.reconnect.reset();
        this.setStatus({ state: "connected" });
        void this.completeHandshake(attempt, socket);
      },
      // Frames and the closing are handled in the order the socket delivered them (see `FrameQueue`).
      message: (data) => this.frames.add(() => this.handleMessage(data), isLargeFrame(data)),
      close: (code) =>
        this.frames.add(() => {
          if (this.ws === socket) this.handleClose(attempt, code);
        }),
    });
    return attempt.done;
  }

  private async completeHandshake(attempt: ConnectionAttempt, socket: SocketLike): Promise<void> {
    let result: AuthResult;
    try {
      result = await authenticate(socket, {
        requests: this.requests,
        identity: this.identity,
        sessionToken: () => this.session.current,
        isCurrent: (candidate) => this.ws === candidate,
        timeoutMs: this.timings.authTimeoutMs,
      });
    } catch (failure) {
      if (this.attempt !== attempt) return;
      this.log.error("[WSClient] Authentication failed:", failure);
      this.setStatus({
        error: `Authentication failed: ${failureText(failure)}`,
        state: "disconnected",
        connected: false,
      });
      if (this.ws === socket) this.closeConnection();
      attempt.reject(failure);
      return;
    }
    if (this.attempt !== attempt) return;

    if (!result.authenticated) {
      const text = "Authentication returned false";
      this.log.error(`[WSClient] ${text}`);
      this.setStatus({ error: text, state: "disconnected", connected: false });
      if (this.ws === socket) this.closeConnection();
      attempt.reject(new Error(text));
      return;
    }

    this.wasEverConnected = true;
    this.log.info("[WSClient] Server connection fully established");
    this.setStatus({ connected: true });
    this.raise("WS_RECONNECTED", { userResumed: result.user_resumed === true });
    if (result.update != null) {
      this.log.info("[WSClient] Server reports a pending app update");
      this.raise("APP_UPDATE_AVAILABLE", result.update as UpdateAnnouncement);
    }
    attempt.resolve();
  }

  // Incoming frames ---------------------------------------------------------------

  private handleMessage(data: unknown): void {
    const frame = readFrame(data, this.log);
    if (!frame) return;
    if (typeof frame.id === "string" && this.requests.settle(frame.id, frame as Partial<WsResponse>)) return;
    if (typeof frame.event === "string") {
      this.log.debug(`[WSClient] Received server event: ${frame.event}`);
      this.raise(frame.event, frame.data ?? null);
    }
  }

  private raise(name: string, detail: unknown): void {
    raiseEvent(this.events(), name, detail, this.log);
  }

  private handleClose(attempt: ConnectionAttempt, code: number | undefined): void {
    attempt.stopOpenTimer();
    this.log.info(`[WSClient] WebSocket closed (code=${code ?? "none"})`);
    detachSocket(this.ws);
    this.ws = null;
    // A socket that never opened could not reach its host; say which.
    const unreachable = attempt.opened ? null : unreachableText(attempt.url);
    this.setStatus({ connected: false, state: "disconnected", ...(unreachable ? { error: unreachable } : {}) });
    this.requests.rejectAll("Connection closed");
    if (!this.isDisposed && this.wasEverConnected) this.scheduleReconnect();
    // A socket that never opened ends its connection attempt here; one that
    // opened ends it through the failed handshake.
    if (unreachable) attempt.reject(new Error(unreachable));
  }

  // Commands ----------------------------------------------------------------------

  /** Sends a server command over the open socket; completes with the reply's `result`. */
  async sendCommand<T = unknown>(command: string, params: Record<string, unknown> = {}): Promise<T> {
    const socket = this.ws;
    if (!socket || socket.readyState !== SOCKET_OPEN) throw new Error(NOT_CONNECTED);
    const timeoutMs = this.timings.commandTimeoutMs;
    const reply = await this.requests.send(
      socket,
      command,
      params,
      timeoutMs,
      () => `Command '${command}' timed out after ${timeoutMs}ms`,
    );
    if (!isSuccess(reply)) throw new Error(replyErrorText(reply, "Unknown error"));
    return (reply.result ?? null) as T;
  }

  /** Completes when connected; waits only while a reconnection is under way. */
  waitForConnection(timeoutMs = 10000): Promise<void> {
    if (this.statusChannel.status.connected) return Promise.resolve();
    if (this.isDisposed) return Promise.reject(new Error(NOT_CONNECTED));
    if (!this.wasEverConnected) {
      const text = this.statusChannel.status.error || "Not connected to server — check the server URL and that it is running";
      return Promise.reject(new Error(text));
    }
    return this.statusChannel.untilConnected(timeoutMs);
  }

  // Ending ------------------------------------------------------------------------

  /** Ends the connection on the user's request; no reconnection until the next `connect`. */
  disconnect(): void {
    this.isDisposed = true;
    this.endedAtRequest = true;
    this.wasEverConnected = false;
    this.reconnect.cancel();
    this.cancelRun();
    this.abandonAttempt(new Error(CONNECTION_CANCELLED));
    this.closeConnection();
    this.setStatus({ state: "disconnected", connected: false });
  }

  /**
   * As `disconnect`, and every pending request fails with "Connection
   * cancelled". `failed` says that a connect of the user's failed, rather
   * than that the user asked for the end.
   */
  cancelConnect({ failed = false }: { failed?: boolean } = {}): void {
    this.disconnect();
    this.endedAtRequest = !failed;
    this.requests.rejectAll(CONNECTION_CANCELLED);
  }

  private cancelRun(): void {
    const run = this.run;
    if (!run) return;
    this.run = null;
    run.cancelled = true;
    run.abort.abort();
    run.fail(new Error(CONNECTION_CANCELLED));
  }

  /** Drops the attempt in progress: nothing it does later changes the client. */
  private abandonAttempt(error: Error): void {
    const attempt = this.attempt;
    if (!attempt) return;
    this.attempt = null;
    attempt.stopOpenTimer();
    attempt.reject(error);
  }

  /** Detaches the socket's handlers, closes it when open or opening, and forgets it. */
  private closeConnection(): void {
    const socket = this.ws;
    if (!socket) return;
    detachSocket(socket);
    this.ws = null;
    if (socket.readyState === SOCKET_CONNECTING || socket.readyState === SOCKET_OPEN) {
      try {
        socket.close();
      } catch {
        // Already going away.
      }
    }
  }

  // Reconnection ------------------------------------------------------------------

  /** Delay of reconnection attempt `n` (from 1). */
  reconnectDelay(n: number): number {
    return this.reconnect.delay(n);
  }

  private scheduleReconnect(): void {
    if (this.isDisposed || this.reconnect.waiting) return;
    const { attempt: n, delay } = this.reconnect.next();
    this.log.info(`[WSClient] Reconnecting in ${delay}ms (attempt ${n})`);
    this.setStatus({ state: "reconnecting", error: `Reconnecting in ${(delay / 1000).toFixed(0)}s...` });
    this.reconnect.start(delay, () => {
      const url = this.url;
      if (this.isDisposed || !url) return;
      this.setStatus({ state: "connecting", error: null });
      this.createConnection(url, this.timings.openTimeoutMs).catch((failure) => {
        if (!this.isDisposed) this.log.warn("[WSClient] Reconnection attempt failed:", failure);
      });
    });
  }
}
