// A socket client on scripted sockets, probes and a recording logger, for the
// tests of the client and its parts in lib/socket/.

import { afterEach, beforeEach, vi } from "vitest";
import { recordingLogger, settle, socketFactory, type FakeSocket } from "@/tests/fakeSocket";
import { WSClient } from "@/lib/socket/client";
import type { ConnectionStatus } from "@/lib/socket/connection";

export type Probe = { ok: boolean; status: number; body?: unknown; fail?: Error };

export function setup(options: { probes?: Record<string, Probe>; identityFails?: unknown } = {}) {
  const factory = socketFactory();
  const log = recordingLogger();
  const events = new EventTarget();
  const raised: { name: string; detail: unknown; connected: boolean }[] = [];
  const fetched: string[] = [];
  const probeWaiters = new Map<string, (p: Probe) => void>();
  const client = new WSClient({
    createSocket: factory.create,
    logger: log,
    events: () => events,
    storage: () => localStorage,
    updaterIdentity: async () => {
      if (options.identityFails !== undefined) throw options.identityFails;
      return { app_version: "3.2.8", platform: "darwin" };
    },
    fetch: (url, init) => {
      fetched.push(url);
      const answer = (p: Probe) => {
        if (p.fail) throw p.fail;
        return { ok: p.ok, status: p.status, json: async () => p.body };
      };
      const scripted = options.probes?.[url];
      if (scripted) return Promise.resolve().then(() => answer(scripted));
      // Unscripted probes wait until the test answers them or the fetch is aborted.
      return new Promise((resolve, reject) => {
        probeWaiters.set(url, (p) => {
          try {
            resolve(answer(p));
          } catch (e) {
            reject(e);
          }
        });
        init.signal.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
      });
    },
  });
  for (const name of ["WS_RECONNECTED", "APP_UPDATE_AVAILABLE", "DATA_CHANGED"]) {
    events.addEventListener(name, (e) =>
      raised.push({ name, detail: (e as CustomEvent).detail, connected: client.status.connected }),
    );
  }
  const statuses: ConnectionStatus[] = [];
  client.subscribe((s) => statuses.push(s));
  return { client, factory, log, raised, fetched, probeWaiters, statuses };
}

/** Opens the latest socket and answers its handshake. */
export async function handshake(socket: FakeSocket, result: unknown = { authenticated: true }) {
  socket.open();
  await settle();
  socket.replySuccess("auth", result);
  await settle();
}

export async function established(url = "ws://h:2577/ws") {
  const env = setup();
  const connecting = env.client.connect(url);
  await handshake(env.factory.last);
  await connecting;
  return env;
}

/** Records how a promise ends without leaving it unhandled. */
export function outcome<T>(promise: Promise<T>) {
  const seen: { value?: T; error?: unknown; done: boolean } = { done: false };
  promise.then(
    (value) => Object.assign(seen, { value, done: true }),
    (error) => Object.assign(seen, { error, done: true }),
  );
  return seen;
}

/** Runs each test of the file on the faked clock, with nothing in the page's storage. */
export function onFakeClockWithEmptyStorage(): void {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
  });
  afterEach(() => {
    vi.useRealTimers();
  });
}
