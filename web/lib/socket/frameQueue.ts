// The order in which the client handles what its socket delivers. A large
// text frame (a year of records is several megabytes) is read in a task
// after the one that received it: the engine's decoding of the frame and the
// reading of its JSON then make two tasks, neither of which holds the page as
// long as both together. Whatever the socket delivers after a large frame
// (small frames, its closing) waits for it, so a small reply never overtakes
// a large one sent before it. A small frame with nothing waiting is handled
// at once.

import type { Logger } from "../logger";

/** Frames from this many characters on are read in a task of their own. */
export const LARGE_FRAME_CHARS = 64 * 1024;

/** Whether `data` is a text frame read in a task of its own. */
export function isLargeFrame(data: unknown, largeFrom = LARGE_FRAME_CHARS): boolean {
  return typeof data === "string" && data.length >= largeFrom;
}

interface Waiting {
  work(): void;
  large: boolean;
}

const inNextTask = (run: () => void) => {
  setTimeout(run, 0);
};

export class FrameQueue {
  private readonly waiting: Waiting[] = [];
  private scheduled = false;

  constructor(
    private readonly log: Logger,
    private readonly nextTask: (run: () => void) => void = inNextTask,
  ) {}

  /**
   * Handles one delivery of the socket: `work` runs now when nothing waits
   * and it is not `large`; otherwise after everything that waits, a large
   * one at the start of a task of its own.
   */
  add(work: () => void, large = false): void {
    if (!large && this.waiting.length === 0 && !this.scheduled) {
      this.run(work);
      return;
    }
    this.waiting.push({ work, large });
    this.schedule();
  }

  /** Deliveries received and not yet handled. */
  get size(): number {
    return this.waiting.length;
  }

  private schedule(): void {
    if (this.scheduled) return;
    this.scheduled = true;
    this.nextTask(() => this.drain());
  }

  /** Runs what waits, in order, up to and including one large delivery; the rest in the next task. */
  private drain(): void {
    this.scheduled = false;
    while (this.waiting.length > 0) {
      const next = this.waiting.shift()!;
      this.run(next.work);
      // What follows a large delivery is handled in a task of its own.
      if (next.large) break;
    }
    if (this.waiting.length > 0) this.schedule();
  }

  private run(work: () => void): void {
    try {
      work();
    } catch (error) {
      // One failing handler leaves the deliveries after it to be handled.
      this.log.error("[WSClient] Handling a received frame failed:", error);
    }
  }
}
