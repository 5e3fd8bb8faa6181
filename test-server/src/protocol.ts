// Frames of the wire protocol and the errors a command can answer with.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** `{id, command, params}` sent by a client. */
export interface RequestFrame {
  id: string | number | null;
  command: string;
  params: Record<string, unknown>;
}

export interface WsError {
  code: number;
  message: string;
  data?: unknown;
}

export interface ResponseFrame {
  id: string | number | null;
  status: "success" | "error";
  result?: unknown;
  error?: WsError;
}

export interface EventFrame {
  event: string;
  data: unknown;
}

/** Error codes. Clients show only the message; the codes help logs and tests. */
export const ErrorCode = {
  PARSE_ERROR: -32700,
  INVALID_REQUEST: -32600,
  UNKNOWN_COMMAND: -32601,
  INVALID_PARAMS: -32602,
  INTERNAL: -32603,
  NOT_AUTHENTICATED: -32001,
  NOT_SIGNED_IN: -32002,
  FORBIDDEN: -32003,
  NOT_FOUND: -32004,
  CONFLICT: -32009,
  TOO_MANY_ATTEMPTS: -32029,
} as const;

/** A failure that is sent to the client as `{status: "error", error}`. */
export class CommandError extends Error {
  constructor(
    readonly code: number,
    message: string,
    readonly data?: unknown,
  ) {
    super(message);
    this.name = "CommandError";
  }
}

export const invalidParams = (message: string) => new CommandError(ErrorCode.INVALID_PARAMS, message);
export const notFound = (message: string) => new CommandError(ErrorCode.NOT_FOUND, message);
export const conflict = (message: string) => new CommandError(ErrorCode.CONFLICT, message);

export function successFrame(id: RequestFrame["id"], result: unknown): ResponseFrame {
  return { id, status: "success", result: result === undefined ? null : result };
}

export function errorFrame(id: RequestFrame["id"], error: WsError): ResponseFrame {
  return { id, status: "error", error };
}

/**
 * Reads one text frame as a request. Returns the request, or the error reply to
 * send when the frame is not one (the id is echoed when it can be read).
 */
export function parseRequest(text: string): RequestFrame | ResponseFrame {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return errorFrame(null, { code: ErrorCode.PARSE_ERROR, message: "Malformed JSON frame" });
  }
  if (!isPlainObject(value)) {
    return errorFrame(null, { code: ErrorCode.INVALID_REQUEST, message: "A request must be a JSON object" });
  }
  const rawId = value.id;
  const id = typeof rawId === "string" || typeof rawId === "number" ? rawId : null;
  if (id === null) {
    return errorFrame(null, { code: ErrorCode.INVALID_REQUEST, message: "A request needs an id" });
  }
  if (typeof value.command !== "string" || value.command === "") {
    return errorFrame(id, { code: ErrorCode.INVALID_REQUEST, message: "A request needs a command name" });
  }
  const params = value.params ?? {};
  if (!isPlainObject(params)) {
    return errorFrame(id, { code: ErrorCode.INVALID_PARAMS, message: "params must be an object" });
  }
  return { id, command: value.command, params };
}

export function isRequest(frame: RequestFrame | ResponseFrame): frame is RequestFrame {
  return "command" in frame;
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Event names the interface raises itself; a server push under one of them would trigger local behaviour. */
const RESERVED_EVENT_NAMES = new Set([
  "WS_RECONNECTED",
  "ACTIVITY_REFRESH",
  "TALLY_LEDGERS_CHANGED",
  "VELK_FOCUS_RECORD",
  "VELK_SHORTCUT",
  "VELK_SHORTCUTS_DIALOG",
  "velk:document-meta-invalidated",
  "SERVER_CONNECTION_STATUS",
  "UPDATE_DOWNLOAD_PROGRESS",
]);

/** Throws when `name` cannot be pushed as a server event. */
export function checkEventName(name: string): void {
  if (!/^[A-Za-z0-9_\-/:]+$/.test(name)) {
    throw new Error(`Event name "${name}" may use only letters, digits, "-", "/", ":" and "_"`);
  }
  if (RESERVED_EVENT_NAMES.has(name)) {
    throw new Error(`Event name "${name}" is a local event of the client and is never pushed`);
  }
}
