// One socket being opened and authenticated: its URL, whether it opened, its
// open time-out, and the promise of the `connect` (or reconnection) waiting
// for it, which settles once.

import type { SocketLike } from "./connection";

/** What the client does with a socket's notifications while the socket is its current one. */
export interface SocketHandlers {
  open(): void;
  message(data: unknown): void;
  close(code: number | undefined): void;
}

export class ConnectionAttempt {
  socket: SocketLike | null = null;
  opened = false;
  /** Settles with the attempt: resolved once the handshake succeeded, rejected once it failed. */
  readonly done: Promise<void>;
  private settled = false;
  private openTimer: ReturnType<typeof setTimeout> | null = null;
  private settle!: (error: unknown | null) => void;

  constructor(readonly url: string) {
    this.done = new Promise<void>((resolve, reject) => {
      this.settle = (error) => {
        if (this.settled) return;
        this.settled = true;
        if (error === null) resolve();
        else reject(error);
      };
    });
  }

  resolve(): void {
    this.settle(null);
  }

  reject(error: unknown): void {
    this.settle(error);
  }

  /** Runs `onTimeout` after `ms` unless the time-out is stopped first. */
  startOpenTimer(ms: number, onTimeout: () => void): void {
    this.stopOpenTimer();
    this.openTimer = setTimeout(() => {
      this.openTimer = null;
      onTimeout();
    }, ms);
  }

  stopOpenTimer(): void {
    if (this.openTimer !== null) clearTimeout(this.openTimer);
    this.openTimer = null;
  }

  /** Takes `socket` as this attempt's, passing its notifications on while `isCurrent` holds. */
  attach(socket: SocketLike, isCurrent: () => boolean, handlers: SocketHandlers): void {
    this.socket = socket;
    socket.onopen = () => {
      if (isCurrent()) handlers.open();
    };
    socket.onmessage = (event) => {
      if (isCurrent()) handlers.message(event.data);
    };
    // The close notification that follows an error does the work.
    socket.onerror = () => undefined;
    socket.onclose = (event) => {
      if (isCurrent()) handlers.close(event?.code);
    };
  }
}

/** Stops a socket's notifications reaching the client. */
export function detachSocket(socket: SocketLike | null): void {
  if (!socket) return;
  socket.onopen = null;
  socket.onmessage = null;
  socket.onerror = null;
  socket.onclose = null;
}
