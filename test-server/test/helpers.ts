// Shared set-up of the tests: a server on a free loopback port per test, and
// signed-in clients.
import { randomUUID } from "node:crypto";
import { request } from "node:http";
import { afterEach, beforeEach, expect, vi } from "vitest";
import { TestClient } from "../src/client.ts";
import { startServer, type RunningServer, type ServerOptions, type TestUser } from "../src/server.ts";

export const ADMIN: TestUser = { name: "Ada", pin: "4321", role: "ADMIN" };
export const CLERK: TestUser = { name: "Clerk", pin: "5555", role: "USER" };

/** The code and message of a command that must fail. */
export const errorOf = async (promise: Promise<unknown>) => {
  try {
    await promise;
  } catch (error) {
    return { code: (error as { code?: number }).code, message: (error as Error).message };
  }
  throw new Error("the command succeeded");
};

/**
 * Every value of a stored document, as text. A secret kept in the clear is one of them; a search of the document's
 * whole text would also find a four-digit PIN inside a random salt, hash or time, by chance.
 */
export function storedValues(document: unknown): string[] {
  if (document === null || typeof document !== "object") return [String(document)];
  return Object.values(document).flatMap(storedValues);
}

/** A settable clock, for expiry and back-off rules. */
export class FakeClock {
  constructor(public ms = Date.UTC(2025, 5, 15, 9, 0, 0)) {}
  readonly now = () => this.ms;
  advance(ms: number) {
    this.ms += ms;
  }
}

/**
 * The PIN hash of each user `signIn` made in this file, by name and PIN: the
 * user of a later test's server gets it without the PIN being hashed (and
 * checked against the other users' PINs) again, which takes most of a
 * sign-in's time.
 */
const hashedPins = new Map<string, string>();

/**
 * Starts a server before each test and closes it, with every client opened
 * through the returned helpers, after the test.
 */
export function useServer(options: ServerOptions | (() => ServerOptions) = {}) {
  const state = { server: null as RunningServer | null, clients: [] as TestClient[] };
  beforeEach(async () => {
    state.server = await startServer(typeof options === "function" ? options() : options);
  });
  afterEach(async () => {
    for (const client of state.clients) client.close();
    state.clients = [];
    await state.server?.close();
  });

  const server = () => state.server!;
  const track = (client: TestClient) => {
    state.clients.push(client);
    return client;
  };
  return {
    server,
    /** A connection that has run `auth` and is not signed in. */
    connect: async (sessionToken?: string) => track(await TestClient.connectAuthed(server().wsUrl, sessionToken)),
    /** A connection that has not run `auth`. */
    connectRaw: async () => track(await TestClient.connect(server().wsUrl)),
    /** Creates the user (when new) and returns a connection signed in as that user. */
    signIn: async (user: TestUser = ADMIN) => {
      const { users } = server().store.data;
      const key = `${user.name}\n${user.pin}`;
      const pinHash = hashedPins.get(key);
      if (users.some((u) => u.name === user.name)) {
        // Signed in already in this test.
      } else if (pinHash && !users.some((u) => u.pinHash === pinHash)) {
        const { role = "USER", isActive = true, permissions = [] } = user;
        const createdAt = new Date().toISOString();
        users.push({ id: randomUUID(), name: user.name, pinHash, role, isActive, permissions, createdAt });
      } else {
        await server().hooks.createUser(user);
        hashedPins.set(key, users.find((u) => u.name === user.name)!.pinHash);
      }
      const client = track(await TestClient.connectAuthed(server().wsUrl));
      const reply = await client.call("login", { pin: user.pin });
      return Object.assign(client, { token: reply.sessionToken as string });
    },
  };
}

export interface HttpReply {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  body: Buffer;
  text: string;
  json: () => any;
}

/** An HTTP request with the path sent exactly as given (no "../" folding). */
export function http(
  base: string,
  method: string,
  path: string,
  options: { headers?: Record<string, string>; body?: Buffer | string } = {},
): Promise<HttpReply> {
  const url = new URL(base);
  return new Promise((resolve, reject) => {
    const req = request(
      { host: url.hostname, port: url.port, method, path, headers: options.headers },
      (res) => {
        const chunks: Buffer[] = [];
        res.on("data", (chunk) => chunks.push(chunk));
        res.on("end", () => {
          const body = Buffer.concat(chunks);
          const text = body.toString("utf8");
          resolve({ status: res.statusCode ?? 0, headers: res.headers, body, text, json: () => JSON.parse(text) });
        });
      },
    );
    req.on("error", reject);
    req.end(options.body);
  });
}

/** A multipart form body with one file part. */
export function multipart(field: string, fileName: string, content: Buffer | string, type = "application/octet-stream") {
  const boundary = `----velk${Math.random().toString(16).slice(2)}`;
  const body = Buffer.concat([
    Buffer.from(
      `--${boundary}\r\nContent-Disposition: form-data; name="${field}"; filename="${fileName}"\r\nContent-Type: ${type}\r\n\r\n`,
    ),
    Buffer.isBuffer(content) ? content : Buffer.from(content),
    Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
  return { body, headers: { "Content-Type": `multipart/form-data; boundary=${boundary}` } };
}

/**
 * The replies received for `id`, once one has come and the server has
 * answered a frame sent after it (a second reply would have come by then).
 */
export async function repliesFor(client: TestClient, id: string | null) {
  await vi.waitFor(() => expect(client.replies.some((r) => r.id === id)).toBe(true), { timeout: 10_000, interval: 20 });
  await client.drained();
  return client.replies.filter((r) => r.id === id);
}

/**
 * A statement line as an import sends it: a debit or a credit of `amount` on
 * the calendar day `date` ("2025-01-03"), with whatever `extra` sets.
 */
export const statementRow = (
  date: string,
  side: "Debit" | "Credit",
  amount: number,
  description: string,
  extra: Record<string, unknown> = {},
) => ({
  date: `${date}T00:00:00.000Z`,
  valueDate: `${date}T00:00:00.000Z`,
  txnType: side,
  description,
  chequeNo: null,
  debit: side === "Debit" ? amount : null,
  credit: side === "Credit" ? amount : null,
  balance: null,
  txnCode: null,
  ...extra,
});

/** A statement line as the store holds it before its import's fields: `statementRow` with its id. */
export const statementLine = (
  id: string,
  date: string,
  side: "Debit" | "Credit",
  amount: number,
  description: string,
  extra: Record<string, unknown> = {},
) => ({ id, ...statementRow(date, side, amount, description, extra) });
