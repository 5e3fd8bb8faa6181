// A scripted stand-in for the browser's WebSocket, and a recording logger,
// for the tests of the socket client.

import type { Logger } from "@/lib/logger";
import { formatLogLine } from "@/lib/logger";
import type { SocketLike } from "@/lib/wsClient";

export interface SentFrame {
  id: string;
  command: string;
  params: Record<string, unknown>;
}

export class FakeSocket implements SocketLike {
  readyState = 0;
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  onclose: ((event: { code?: number }) => void) | null = null;
  readonly sent: SentFrame[] = [];
  readonly rawSent: string[] = [];
  closedByClient = false;

  constructor(readonly url: string) {}

  send(data: string): void {
    if (this.readyState !== 1) throw new Error("socket is not open");
    this.rawSent.push(data);
    this.sent.push(JSON.parse(data) as SentFrame);
  }

  close(): void {
    this.closedByClient = true;
    this.readyState = 3;
  }

  /** The server accepts the connection. */
  open(): void {
    this.readyState = 1;
    this.onopen?.({});
  }

  /** A text frame from the server. */
  receive(frame: unknown): void {
    this.onmessage?.({ data: typeof frame === "string" ? frame : JSON.stringify(frame) });
  }

  /** The connection ends from the far side (or never came up). */
  drop(code = 1006): void {
    this.readyState = 3;
    this.onerror?.({});
    this.onclose?.({ code });
  }

  /** The latest request of `command`. */
  request(command: string): SentFrame {
    const frame = [...this.sent].reverse().find((f) => f.command === command);
    if (!frame) throw new Error(`no ${command} request was sent`);
    return frame;
  }

  replySuccess(command: string, result?: unknown): void {
    const { id } = this.request(command);
    this.receive(result === undefined ? { id, status: "success" } : { id, status: "success", result });
  }

  replyError(command: string, message?: string): void {
    const { id } = this.request(command);
    this.receive(message === undefined ? { id, status: "error" } : { id, status: "error", error: { code: -1, message } });
  }
}

/** Creates fake sockets and remembers them in order. */
export function socketFactory() {
  const sockets: FakeSocket[] = [];
  return {
    sockets,
    create: (url: string) => {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket;
    },
    get last(): FakeSocket {
      const socket = sockets[sockets.length - 1];
      if (!socket) throw new Error("no socket was created");
      return socket;
    },
  };
}

export interface LogLine {
  level: "info" | "warn" | "error" | "debug";
  text: string;
}

export function recordingLogger(): Logger & { lines: LogLine[]; texts(level?: LogLine["level"]): string[] } {
  const lines: LogLine[] = [];
  const at =
    (level: LogLine["level"]) =>
    (message: string, ...values: unknown[]) =>
      lines.push({ level, text: formatLogLine(message, values) });
  return {
    lines,
    texts: (level) => lines.filter((l) => !level || l.level === level).map((l) => l.text),
    info: at("info"),
    warn: at("warn"),
    error: at("error"),
    debug: at("debug"),
  };
}

/** Lets pending promise callbacks run (and timers due now, under fake timers). */
export async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0);
}
