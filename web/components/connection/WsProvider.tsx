"use client";

// The root provider that makes the interface socket's one automatic
// connection after start-up and publishes the socket's status to the pages.
//
// It connects only when the native side reports its own connection to the
// configured server: up to 15 status checks one second apart, then 500 ms,
// then `connect`. Until that attempt ends it shows "Connecting to server..."
// in place of everything below it. The attempt runs once per page load.

import { Loader2 } from "lucide-react";
import { createContext, useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { logger } from "@/lib/logger";
import { wsClient, type ConnectionStatus } from "@/lib/wsClient";

export interface WsValue {
  status: ConnectionStatus;
  /** False until the automatic connection attempt has ended. */
  ready: boolean;
}

const WsContext = createContext<WsValue>({ status: wsClient.status, ready: false });

/** The interface socket's status; re-evaluated on every change. */
export function useWs(): WsValue {
  return useContext(WsContext);
}

export const STATUS_CHECKS = 15;
export const STATUS_CHECK_INTERVAL_MS = 1000;
export const CONNECT_DELAY_MS = 500;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The progress of this page load's attempt, shared by every mounted provider. */
interface AttemptProgress {
  ready: boolean;
  serverUrl: string | null;
}

let progress: AttemptProgress = { ready: false, serverUrl: null };
let started = false;
const progressListeners = new Set<() => void>();

function updateProgress(change: Partial<AttemptProgress>): void {
  progress = { ...progress, ...change };
  for (const listener of [...progressListeners]) listener();
}

function subscribeProgress(listener: () => void): () => void {
  progressListeners.add(listener);
  return () => progressListeners.delete(listener);
}

/**
 * The command layer, loaded on demand so that it is not part of the first
 * paint, but asked for as soon as this module runs in the window: it is then
 * fetched while the page hydrates, not after.
 */
const commandLayer = typeof window === "undefined" ? null : import("@/lib/api");

async function autoConnect(): Promise<void> {
  const { getAppConfig, getServerConnectionStatus } = await (commandLayer ?? import("@/lib/api"));
  const config = await getAppConfig();
  const serverUrl = config?.server_url;
  if (!serverUrl) return;
  updateProgress({ serverUrl });
  if (wsClient.status.connected) return;

  let nativeConnected = false;
  for (let check = 0; check < STATUS_CHECKS && !nativeConnected; check++) {
    const status = await getServerConnectionStatus();
    nativeConnected = status?.connected === true;
    if (!nativeConnected) await sleep(STATUS_CHECK_INTERVAL_MS);
  }
  if (!nativeConnected) {
    logger.warn(
      `[WsProvider] The native side is still not connected after ${STATUS_CHECKS} checks; skipping the automatic connection`,
    );
    return;
  }

  await sleep(CONNECT_DELAY_MS);
  if (wsClient.status.connected) return;
  await wsClient.connect(serverUrl);
  logger.info("[WsProvider] Interface socket connected automatically");
}

function startAttempt(): void {
  if (started) return;
  started = true;
  autoConnect()
    .catch((failure) => logger.warn("[WsProvider] Auto-connect failed:", failure))
    .finally(() => updateProgress({ ready: true }));
}

function WaitingScreen({ serverUrl }: { serverUrl: string | null }) {
  return (
    <div className="flex min-h-app-screen flex-col items-center justify-center gap-4 p-8" role="status">
      <Loader2 className="h-10 w-10 animate-spin text-neutral-500" aria-hidden="true" />
      <p className="text-sm text-neutral-600 dark:text-neutral-300">Connecting to server...</p>
      {serverUrl ? (
        <code className="rounded-md border border-neutral-200 bg-neutral-50 px-3 py-1 font-mono text-xs dark:border-neutral-800 dark:bg-neutral-900">
          {serverUrl}
        </code>
      ) : null}
    </div>
  );
}

export function WsProvider({ children }: { children: ReactNode }) {
  const [status, setStatus] = useState<ConnectionStatus>(() => wsClient.status);
  const attempt = useSyncExternalStore(
    subscribeProgress,
    () => progress,
    () => progress,
  );

  useEffect(() => wsClient.subscribe(setStatus), []);
  useEffect(startAttempt, []);

  if (!attempt.ready) return <WaitingScreen serverUrl={attempt.serverUrl} />;
  return <WsContext.Provider value={{ status, ready: true }}>{children}</WsContext.Provider>;
}
