// What a command handler sees: the connection, the signed-in user, the store,
// and the means to push events once its reply has gone out.
import type { WebSocket } from "ws";
import type { Params } from "./params.ts";
import type { Store, UserRecord } from "./store.ts";
import type { Backend } from "./backend.ts";

export interface Connection {
  readonly id: number;
  readonly socket: WebSocket;
  /** Address of the peer, used to slow down wrong PINs. */
  readonly remoteAddress: string;
  /** `auth` succeeded on this connection. */
  authenticated: boolean;
  /** The user this connection is signed in as, and the session token that signs it in. */
  userId: string | null;
  sessionToken: string | null;
}

/** The `DATA_CHANGED` payload; every member is optional. */
export type DataChange = Record<string, unknown> & { type?: string; action?: string };

/**
 * The `key` of the `DATA_CHANGED` a change of a group of settings pushes
 * (`{key, client_id}`): the clients read that group again.
 */
export const CHANGE_KEYS = {
  pageConfig: "pageConfig",
  documentConfigs: "documentConfigs",
  appSettings: "appSettings",
  /** The accounting package's settings. */
  tally: "tally",
  /** Users and their permissions. */
  users: "users",
  /** The remembered values of the records' fields. */
  fieldMemory: "fieldMemory",
  /** The reminder rules. */
  reminders: "reminders",
  /** The backup's settings. */
  backup: "backup",
} as const;

export interface BaseContext {
  readonly backend: Backend;
  readonly store: Store;
  readonly conn: Connection;
  /** The signed-in user, or null. */
  readonly user: UserRecord | null;
  /** `client_id` of the request, echoed in the `DATA_CHANGED` events it causes. */
  readonly clientId: string | undefined;
  now(): Date;
  /** Queues `DATA_CHANGED` (with this request's `client_id`) for every client, sent after the reply. */
  dataChanged(change: DataChange): void;
}

export interface UserContext extends BaseContext {
  readonly user: UserRecord;
}

export type Access = "public" | "user" | "admin";

export type CommandSpec =
  | { access: "public"; run: (params: Params, ctx: BaseContext) => unknown }
  | { access: "user" | "admin"; run: (params: Params, ctx: UserContext) => unknown };

/** Commands of one area, by name. */
export type CommandTable = Record<string, CommandSpec>;

/** Answers whether or not the connection is signed in (only `auth` must come first). */
export const open = (run: (params: Params, ctx: BaseContext) => unknown): CommandSpec => ({ access: "public", run });
/** Answers only a signed-in connection. */
export const signedIn = (run: (params: Params, ctx: UserContext) => unknown): CommandSpec => ({ access: "user", run });
/** Answers only a connection signed in as an administrator. */
export const adminOnly = (run: (params: Params, ctx: UserContext) => unknown): CommandSpec => ({ access: "admin", run });
