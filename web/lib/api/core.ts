// The two call paths of the command layer. Every export of the layer goes
// through one of them, so each call carries this page load's `client_id`.
//
// Only command names and durations are logged for server commands: their
// parameters can carry PINs, passwords and keys.

import type { z } from "zod";
import { BRIDGE_UNAVAILABLE, invoke } from "../bridge";
import { CLIENT_ID } from "../clientId";
import { logger } from "../logger";
import { wsClient } from "../wsClient";
import { checkReply } from "./replies";

export type Params = Record<string, unknown>;

/** How long a server command waits for a reconnection under way. */
export const RECONNECT_WAIT_MS = 10000;

function elapsedSince(start: number): string {
  return (performance.now() - start).toFixed(2);
}

/** A copy of native arguments fit for the log: file bytes are replaced by their count. */
export function loggableNativeArgs(args: Params): Params {
  if (!("fileData" in args)) return args;
  const data = args.fileData;
  const shown =
    Array.isArray(data) || ArrayBuffer.isView(data) ? `[${(data as ArrayLike<unknown>).length} bytes]` : "[binary data]";
  return { ...args, fileData: shown };
}

/** Invokes a native command with `client_id` added to its arguments. */
export async function invokeNative<T = unknown>(command: string, params?: Params): Promise<T> {
  const args: Params = { ...params, client_id: CLIENT_ID };
  logger.debug(`[Native] Invoking ${command}`, loggableNativeArgs(args));
  const start = performance.now();
  try {
    const result = await invoke<T>(command, args);
    logger.debug(`[Native] ${command} finished in ${elapsedSince(start)}ms`);
    return result;
  } catch (failure) {
    if (failure === BRIDGE_UNAVAILABLE) {
      // A plain browser (the phone page, browser tests): expected, not an error.
      logger.warn(`[Native] ${command} is not available outside the app window`);
    } else {
      logger.error(`[Native] ${command} failed after ${elapsedSince(start)}ms`, failure);
    }
    throw failure;
  }
}

/**
 * Sends a server command with `client_id` added to its parameters; waits up to
 * 10 s first when a reconnection is under way.
 */
export async function sendWsCommand<T = unknown>(command: string, params: Params = {}): Promise<T> {
  const full: Params = { ...params, client_id: CLIENT_ID };
  if (!wsClient.status.connected) {
    logger.debug(`[WS] Not connected, waiting before sending: ${command}`);
    await wsClient.waitForConnection(RECONNECT_WAIT_MS);
  }
  logger.debug(`[WS] Sending command: ${command}`);
  const start = performance.now();
  try {
    const result = await wsClient.sendCommand<T>(command, full);
    logger.debug(`[WS] ${command} finished in ${elapsedSince(start)}ms`);
    return result;
  } catch (failure) {
    logger.error(`[WS] ${command} failed after ${elapsedSince(start)}ms`, failure);
    throw failure;
  }
}

/** The text to show for a failure: an error's message, else the value as text. */
export function formatError(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === "object" && failure !== null && typeof (failure as { message?: unknown }).message === "string") {
    return (failure as { message: string }).message;
  }
  return String(failure);
}

/** A server command whose reply is checked against `schema` (see `./replies`). */
export async function sendChecked<S extends z.ZodType>(command: string, schema: S, params?: Params): Promise<z.output<S>> {
  return checkReply(command, schema, await sendWsCommand<unknown>(command, params));
}
