// What the socket client passes on: its status to every listener, in
// subscription order, and the server's pushes as window events under their
// own names.

import type { Logger } from "../logger";
import { isObject, type ConnectionStatus } from "./connection";

export class StatusChannel {
  private current: ConnectionStatus = { connected: false, url: null, error: null, state: "disconnected" };
  private readonly listeners = new Set<(status: ConnectionStatus) => void>();

  constructor(private readonly log: Logger) {}

  /** A copy of the current status. */
  get status(): ConnectionStatus {
    return { ...this.current };
  }

  /** Adds a listener and calls it at once with the current status; returns its removal. */
  subscribe(listener: (status: ConnectionStatus) => void): () => void {
    this.listeners.add(listener);
    listener(this.status);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Completes once the status says connected; fails after `timeoutMs` without. */
  untilConnected(timeoutMs: number): Promise<void> {
    return new Promise<void>((resolve, reject) => {
      let settled = false;
      let unsubscribe: (() => void) | null = null;
      const finish = (error: Error | null) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        unsubscribe?.();
        if (error) reject(error);
        else resolve();
      };
      const timer = setTimeout(() => {
        finish(new Error(`Server unreachable — still not connected after ${Math.round(timeoutMs / 1000)}s`));
      }, timeoutMs);
      unsubscribe = this.subscribe((status) => {
        if (status.connected) finish(null);
      });
      if (settled) unsubscribe();
    });
  }

  /** Merges the given fields into the status and tells every listener, in subscription order. */
  set(update: Partial<ConnectionStatus>): void {
    this.current = { ...this.current, ...update };
    for (const listener of [...this.listeners]) {
      try {
        listener(this.status);
      } catch (error) {
        this.log.error("[WSClient] Status listener failed:", error);
      }
    }
  }
}

/** Raises `name` on the target; a failing handler is logged. */
export function raiseEvent(target: EventTarget | undefined, name: string, detail: unknown, log: Logger): void {
  if (!target) return;
  try {
    target.dispatchEvent(new CustomEvent(name, { detail }));
  } catch (error) {
    log.error(`[WSClient] A handler of ${name} failed:`, error);
  }
}

/** An incoming text frame as an object; null for anything else (unreadable JSON is logged). */
export function readFrame(data: unknown, log: Logger): Record<string, unknown> | null {
  if (typeof data !== "string") return null;
  let frame: unknown;
  try {
    frame = JSON.parse(data);
  } catch (error) {
    log.warn("[WSClient] Failed to parse message:", error);
    return null;
  }
  return isObject(frame) ? frame : null;
}
