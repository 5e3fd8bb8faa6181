// A small socket client for tests: sends commands, awaits their replies and
// collects pushed events.
import { randomUUID } from "node:crypto";
import WebSocket from "ws";
import type { EventFrame, ResponseFrame } from "./protocol.ts";

export class CommandFailed extends Error {
  constructor(
    readonly command: string,
    readonly code: number | undefined,
    message: string,
  ) {
    super(message);
  }
}

export class TestClient {
  readonly events: EventFrame[] = [];
  private readonly waiting = new Map<string | number, (frame: ResponseFrame) => void>();
  private readonly eventWaiters: { match: (e: EventFrame) => boolean; resolve: (e: EventFrame) => void }[] = [];
  /** Every reply received, also those nobody waited for. */
  readonly replies: ResponseFrame[] = [];

  private constructor(readonly socket: WebSocket) {
    socket.on("message", (data) => {
      const frame = JSON.parse(data.toString()) as ResponseFrame | EventFrame;
      if ("event" in frame) {
        this.events.push(frame);
        for (const waiter of [...this.eventWaiters]) {
          if (waiter.match(frame)) {
            this.eventWaiters.splice(this.eventWaiters.indexOf(waiter), 1);
            waiter.resolve(frame);
          }
        }
        return;
      }
      this.replies.push(frame);
      const resolve = this.waiting.get(frame.id ?? "");
      if (resolve) {
        this.waiting.delete(frame.id ?? "");
        resolve(frame);
      }
    });
  }

  static connect(url: string, headers: Record<string, string> = {}): Promise<TestClient> {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(url, { headers });
      socket.once("open", () => resolve(new TestClient(socket)));
      socket.once("error", reject);
    });
  }

  /** Connects and runs `auth` with the web client's parameters. */
  static async connectAuthed(url: string, sessionToken?: string): Promise<TestClient> {
    const client = await TestClient.connect(url);
    await client.call("auth", {
      app_version: "3.2.8",
      platform: "darwin",
      ...(sessionToken ? { session_token: sessionToken } : {}),
    });
    return client;
  }

  /** Sends a raw text frame. */
  sendRaw(text: string): void {
    this.socket.send(text);
  }

  /** Sends a command and resolves with the whole reply frame. */
  request(command: string, params: Record<string, unknown> = {}, id: string = randomUUID()): Promise<ResponseFrame> {
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.socket.send(JSON.stringify({ id, command, params }));
    });
  }

  /** Sends a command; resolves with its result or fails with its error message. */
  async call<T = any>(command: string, params: Record<string, unknown> = {}): Promise<T> {
    const reply = await this.request(command, params);
    if (reply.status !== "success") {
      throw new CommandFailed(command, reply.error?.code, reply.error?.message ?? "Unknown error");
    }
    return reply.result as T;
  }

  /**
   * Resolves once the server has answered a frame sent now. What it sent this
   * connection before it read that frame (pushes above all) has arrived by then.
   */
  async drained(): Promise<void> {
    await this.request("get_current_user", {}, `drained-${randomUUID()}`);
  }

  /** Resolves with the first event (already received or coming) that matches. */
  waitForEvent(event: string, match: (data: any) => boolean = () => true, timeoutMs = 5000): Promise<EventFrame> {
    const test = (e: EventFrame) => e.event === event && match(e.data);
    const seen = this.events.find(test);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const waiter = { match: test, resolve };
      this.eventWaiters.push(waiter);
      setTimeout(() => {
        const index = this.eventWaiters.indexOf(waiter);
        if (index >= 0) {
          this.eventWaiters.splice(index, 1);
          reject(new Error(`No ${event} event within ${timeoutMs} ms`));
        }
      }, timeoutMs);
    });
  }

  /** Resolves when the server closes the socket. */
  closed(): Promise<number> {
    if (this.socket.readyState === WebSocket.CLOSED) return Promise.resolve(1006);
    return new Promise((resolve) => this.socket.once("close", (code) => resolve(code)));
  }

  close(): void {
    this.socket.close();
  }
}
