"use client";

import { usePathname } from "next/navigation";
import type { ConnectionStatus } from "@/lib/wsClient";
import { cn } from "@/lib/utils";
import { useClientStatus } from "./useClientStatus";
import { isPhoneUploadPath } from "@/lib/sessionGate";

const LABELS: Record<ConnectionStatus["state"], string> = {
  connected: "Connected",
  disconnected: "Disconnected",
  reconnecting: "Reconnecting…",
  connecting: "Connecting…",
};

const DOTS: Record<ConnectionStatus["state"], string> = {
  connected: "bg-green-500",
  disconnected: "bg-red-500",
  reconnecting: "bg-yellow-500 animate-pulse",
  connecting: "bg-neutral-400",
};

const ERROR_LIMIT = 80;

/** The badge's text after the word "Server". */
export function indicatorText(status: ConnectionStatus): string {
  let text = LABELS[status.state];
  if ((status.state === "connected" || status.state === "disconnected") && status.url) text += ` (${status.url})`;
  if (status.state === "disconnected" && status.error) {
    const error = status.error.length > ERROR_LIMIT ? `${status.error.slice(0, ERROR_LIMIT)}…` : status.error;
    text += ` — ${error}`;
  }
  return text;
}

/**
 * A badge of the interface socket's state at the bottom left. The phone upload
 * page talks to the server over plain requests, without this socket, so it
 * shows no badge (it would only ever say "Disconnected" there).
 */
export function ServerConnectionIndicator() {
  const status = useClientStatus();
  const pathname = usePathname() ?? "/";
  if (!status || isPhoneUploadPath(pathname)) return null;
  return (
    <div
      className="fixed bottom-2 left-2 z-50 flex max-w-[calc(100vw-1rem)] items-center gap-1.5 rounded-full border bg-background/90 px-2.5 py-1 text-xs shadow-sm"
      data-testid="server-connection-indicator"
      data-toast-free
      data-state={status.state}
    >
      <span className={cn("size-2 shrink-0 rounded-full", DOTS[status.state])} aria-hidden />
      <span className="font-medium">Server</span>
      <span className="truncate text-muted-foreground">{indicatorText(status)}</span>
    </div>
  );
}
