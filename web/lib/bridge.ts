// The channel between the interface and the native program.
//
// Calls go out as `{ id, cmd, args }` messages to the window's script message
// handler "velk". The native side answers each call by evaluating
// `window.__velk_ipc.reply(id, ok, value)` (an array of byte values, such as a
// dropped file's bytes, with `window.__velk_ipc.replyBytes(id, base64)`: the
// call resolves with a Uint8Array), and delivers the events this page
// registered for (`plugin:event|listen`) with
// `window.__velk_ipc.event(name, payload)`. Only the interface's own
// top-level document has the handler; frames inside it and a plain browser
// have none: every call then rejects with BRIDGE_UNAVAILABLE.

export type InvokeArgs = Record<string, unknown>;

export interface BridgeEvent<T = unknown> {
  event: string;
  payload: T;
}

export type EventHandler<T = unknown> = (event: BridgeEvent<T>) => void;
export type UnlistenFn = () => void;

export const BRIDGE_UNAVAILABLE = "The native bridge is not available: this page is not running inside the VELK App window";

interface OutgoingMessage {
  id: number;
  cmd: string;
  args: InvokeArgs;
}

interface MessageHandler {
  postMessage(message: OutgoingMessage): void;
}

interface Receiver {
  reply(id: number, ok: boolean, value: unknown): void;
  replyBytes(id: number, base64: string): void;
  event(name: string, payload: unknown): void;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __velk_ipc?: Receiver;
  }
}

interface Pending {
  resolve(value: unknown): void;
  reject(reason: string): void;
}

const pending = new Map<number, Pending>();
const listeners = new Map<string, Set<EventHandler>>();
let nextId = 1;

function handler(): MessageHandler | undefined {
  if (typeof window === "undefined") return undefined;
  return window.webkit?.messageHandlers?.velk;
}

function errorText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.message;
  try {
    return JSON.stringify(value);
  } catch {
    return String(value);
  }
}

type FromBase64 = (text: string) => Uint8Array;

/**
 * The bytes of base64 text, by the engine's own decoder where it has one (a
 * loop over 20 million characters takes seconds in the window's engine).
 */
export function bytesOfBase64(text: string): Uint8Array {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: FromBase64 }).fromBase64;
  if (fromBase64) return fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function installReceiver(): void {
  if (typeof window === "undefined" || window.__velk_ipc) return;
  window.__velk_ipc = {
    reply(id, ok, value) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(value);
      else call.reject(errorText(value));
    },
    replyBytes(id, base64) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      try {
        call.resolve(bytesOfBase64(base64));
      } catch (error) {
        call.reject(`The reply could not be read: ${errorText(error)}`);
      }
    },
    event(name, payload) {
      const set = listeners.get(name);
      if (!set) return;
      for (const listener of [...set]) {
        try {
          listener({ event: name, payload });
        } catch (error) {
          console.error(`listener of "${name}" failed`, error);
        }
      }
    },
  };
}

/** True when the page runs inside the native window. */
export function isBridgeAvailable(): boolean {
  return handler() !== undefined;
}

/**
 * Calls a native command. Resolves with its JSON reply, rejects with the
 * error text (a string).
 */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  const target = handler();
  if (!target) return Promise.reject(BRIDGE_UNAVAILABLE);
  installReceiver();
  const id = nextId++;
  return new Promise<T>((resolve, reject) => {
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    try {
      target.postMessage({ id, cmd: command, args });
    } catch (error) {
      pending.delete(id);
      reject(errorText(error));
    }
  });
}

// One native registration per event name, shared by its handlers.
const registrations = new Map<string, Promise<number>>();

/**
 * Registers a handler for a native event. Resolves, once the native side
 * delivers the event to this page, with the function that removes the
 * handler; rejects when the registration fails.
 */
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  if (!isBridgeAvailable()) throw BRIDGE_UNAVAILABLE;
  installReceiver();
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(handler as EventHandler);
  let registration = registrations.get(event);
  if (!registration) {
    registration = invoke<number>("plugin:event|listen", { event });
    registrations.set(event, registration);
  }
  try {
    await registration;
  } catch (error) {
    unlisten(event, handler);
    throw error;
  }
  return () => unlisten(event, handler);
}

/** Removes a handler registered with `listen`. */
export function unlisten<T = unknown>(event: string, handler: EventHandler<T>): void {
  const set = listeners.get(event);
  if (!set) return;
  set.delete(handler as EventHandler);
  if (set.size > 0) return;
  listeners.delete(event);
  const registration = registrations.get(event);
  registrations.delete(event);
  registration?.then((eventId) => invoke("plugin:event|unlisten", { event, eventId })).catch(() => undefined);
}
