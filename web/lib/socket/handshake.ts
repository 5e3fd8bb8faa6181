// The `auth` handshake that opens every connection: the client names its
// version and platform, and offers the stored session token, if any; the
// server says whether it accepts the client, whether the session was resumed,
// and any pending update.

import type { UpdateAnnouncement } from "../types";
import { isSuccess, replyErrorText, type AuthParams, type AuthResult } from "../wsProtocol";
import { SOCKET_OPEN, isObject, type ClientIdentity, type SocketLike } from "./connection";
import type { RequestTable } from "./requestTable";

/** What the handshake needs of the client. */
export interface HandshakeContext {
  requests: RequestTable;
  identity(): Promise<ClientIdentity>;
  /** The session token to offer; read once the identity is known. */
  sessionToken(): string | null;
  /** False once the client has moved on from `socket`. */
  isCurrent(socket: SocketLike): boolean;
  timeoutMs: number;
}

/** Runs the handshake on an open `socket`; fails with the reply's message, a time-out or a closed socket. */
export async function authenticate(socket: SocketLike, context: HandshakeContext): Promise<AuthResult> {
  const identity = await context.identity();
  if (!context.isCurrent(socket) || socket.readyState !== SOCKET_OPEN) throw new Error("Connection closed");
  const params: AuthParams = { app_version: identity.app_version, platform: identity.platform };
  const token = context.sessionToken();
  if (token) params.session_token = token;
  const reply = await context.requests.send(socket, "auth", params, context.timeoutMs, () => "Auth timed out");
  if (!isSuccess(reply)) throw new Error(replyErrorText(reply, "Auth failed"));
  const result = isObject(reply.result) ? reply.result : {};
  return {
    authenticated: result.authenticated === true,
    update: (result.update ?? null) as UpdateAnnouncement | null,
    user_resumed: result.user_resumed === true,
  };
}
