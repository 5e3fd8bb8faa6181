// The shapes the socket client shares with its callers and its parts: its
// status, the socket it drives, its timings and options, and the texts of
// its failures.

import type { Logger } from "../logger";
import { hostOfUrl } from "../urlRules";

export type ConnectionState = "disconnected" | "connecting" | "connected" | "reconnecting";

export interface ConnectionStatus {
  /** True only after a successful handshake, until the socket closes or the client is disconnected. */
  connected: boolean;
  /** The socket URL being used; kept after a disconnection. */
  url: string | null;
  /** The last error or progress text. */
  error: string | null;
  /** "connected" as soon as the socket opens, while the handshake may still run. */
  state: ConnectionState;
}

export const CONNECTION_CANCELLED = "Connection cancelled";
export const NOT_CONNECTED = "Not connected to server";
export const BOTH_PROBES_FAILED = "Could not connect: server unreachable on HTTPS or HTTP.";

/** Why a socket closed before it ever opened: its host did not answer (or does not exist). */
export function unreachableText(socketUrl: string): string {
  return `Could not reach ${hostOfUrl(socketUrl)}`;
}

export const SOCKET_CONNECTING = 0;
export const SOCKET_OPEN = 1;

/** The part of a WebSocket the client uses. */
export interface SocketLike {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onclose: ((event: { code?: number }) => void) | null;
  send(data: string): void;
  close(code?: number, reason?: string): void;
}

export interface WSClientTimings {
  /** Open time-out of a socket. */
  openTimeoutMs: number;
  /** Time-out of the `auth` reply. */
  authTimeoutMs: number;
  /** Time-out of every other reply. */
  commandTimeoutMs: number;
  /** First reconnection delay; doubled per attempt. */
  reconnectBaseMs: number;
  /** Upper bound of the reconnection delay. */
  maxReconnectDelay: number;
}

export const DEFAULT_TIMINGS: WSClientTimings = {
  openTimeoutMs: 8000,
  authTimeoutMs: 10000,
  commandTimeoutMs: 30000,
  reconnectBaseMs: 1000,
  maxReconnectDelay: 30000,
};

export type ProbeFetch = (
  url: string,
  init: { signal: AbortSignal },
) => Promise<{
  ok: boolean;
  status: number;
  json(): Promise<unknown>;
}>;

/** `app_version` and `platform` of the handshake. */
export interface ClientIdentity {
  app_version: string;
  platform: string;
}

export interface WSClientOptions {
  createSocket?: (url: string) => SocketLike;
  fetch?: ProbeFetch;
  /** `app_version` and `platform` of the handshake. */
  updaterIdentity?: () => Promise<ClientIdentity>;
  storage?: () => Storage | undefined;
  /** Receives the window events the client raises. */
  events?: () => EventTarget | undefined;
  logger?: Logger;
  timings?: Partial<WSClientTimings>;
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
