// The requests sent and not yet answered: each waits for the reply frame
// carrying its id, or fails at its time-out or when the connection goes.

import type { Logger } from "../logger";
import type { WsResponse } from "../wsProtocol";
import type { SocketLike } from "./connection";

interface Pending {
  resolve(frame: Partial<WsResponse>): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

function randomId(): string {
  const source = globalThis.crypto;
  if (source && typeof source.randomUUID === "function") return source.randomUUID();
  // RFC 4122 version 4 from Math.random where no UUID source exists.
  return "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".replace(/[xy]/g, (c) => {
    const r = Math.floor(Math.random() * 16);
    return (c === "x" ? r : (r & 0x3) | 0x8).toString(16);
  });
}

export class RequestTable {
  private readonly pending = new Map<string, Pending>();

  constructor(private readonly log: Logger) {}

  /** Sends one request frame and waits for the frame that answers it. */
  send(
    socket: SocketLike,
    command: string,
    params: unknown,
    timeoutMs: number,
    timeoutText: () => string,
  ): Promise<Partial<WsResponse>> {
    const id = randomId();
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        if (this.pending.get(id)?.timer !== timer) return;
        this.pending.delete(id);
        reject(new Error(timeoutText()));
      }, timeoutMs);
      this.pending.set(id, { resolve, reject, timer });
      try {
        socket.send(JSON.stringify({ id, command, params }));
      } catch (failure) {
        this.pending.delete(id);
        clearTimeout(timer);
        reject(failure instanceof Error ? failure : new Error(String(failure)));
        return;
      }
      if (command !== "auth") this.log.debug(`[WSClient] Sent command: ${command} (id=${id})`);
    });
  }

  /** Hands a reply frame to the request with its id; false when none waits for it. */
  settle(id: string, frame: Partial<WsResponse>): boolean {
    const pending = this.pending.get(id);
    if (!pending) return false;
    clearTimeout(pending.timer);
    this.pending.delete(id);
    pending.resolve(frame);
    return true;
  }

  /** Fails every waiting request with `message`. */
  rejectAll(message: string): void {
    const entries = [...this.pending.values()];
    this.pending.clear();
    for (const entry of entries) {
      clearTimeout(entry.timer);
      entry.reject(new Error(message));
    }
  }
}
