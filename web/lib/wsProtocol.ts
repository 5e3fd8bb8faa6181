// Frames of the server protocol as the web client writes and reads them.

import type { UpdateAnnouncement } from "./types";

export interface WsError {
  code: number;
  message: string;
  data?: unknown;
}

export interface WsResponse {
  id: string;
  status: string;
  result?: unknown;
  error?: WsError;
}

/** Parameters of the `auth` handshake. */
export interface AuthParams {
  app_version: string;
  platform: string;
  session_token?: string;
}

/** The `result` of a successful `auth` reply. */
export interface AuthResult {
  authenticated?: boolean;
  update?: UpdateAnnouncement | null;
  user_resumed?: boolean;
}

/** The error text of a failed reply; `fallback` when it carries none. */
export function replyErrorText(reply: Partial<WsResponse>, fallback: string): string {
  const message = reply.error && typeof reply.error === "object" ? reply.error.message : undefined;
  return typeof message === "string" && message !== "" ? message : fallback;
}

export function isSuccess(reply: Partial<WsResponse>): boolean {
  return reply.status === "success";
}
