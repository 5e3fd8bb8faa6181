// When the next reconnection is tried: the first after `reconnectBaseMs`,
// each further one after twice the last delay, at most `maxReconnectDelay`.
// At most one reconnection waits at a time.

import type { WSClientTimings } from "./connection";

export class ReconnectSchedule {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private attempts = 0;

  constructor(private readonly timings: Pick<WSClientTimings, "reconnectBaseMs" | "maxReconnectDelay">) {}

  /** Delay of reconnection attempt `n` (from 1). */
  delay(n: number): number {
    const { reconnectBaseMs, maxReconnectDelay } = this.timings;
    return Math.min(reconnectBaseMs * 2 ** Math.min(n - 1, 5), maxReconnectDelay);
  }

  /** True while a reconnection waits for its time. */
  get waiting(): boolean {
    return this.timer !== null;
  }

  /** Counts the next attempt; gives its number and delay. */
  next(): { attempt: number; delay: number } {
    const attempt = ++this.attempts;
    return { attempt, delay: this.delay(attempt) };
  }

  /** Runs `attempt` after `delay`. */
  start(delay: number, attempt: () => void): void {
    this.timer = setTimeout(() => {
      this.timer = null;
      attempt();
    }, delay);
  }

  /** Drops the waiting reconnection, if any. */
  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Starts the count again (a socket opened, or a new socket URL). */
  reset(): void {
    this.attempts = 0;
  }
}
