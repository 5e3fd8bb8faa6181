"use client";

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Loader2 } from "lucide-react";
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { formatError, saveServerAddress } from "@/lib/api";
import { logger } from "@/lib/logger";
import { appConfigQuery } from "@/lib/queries";
import { cn } from "@/lib/utils";
import { normalizeWsUrl } from "@/lib/urlRules";
import { wsClient, type ConnectionState, type ConnectionStatus } from "@/lib/wsClient";
import { ServerAddressField, connectManually } from "./ServerAddressField";

const STATE_LABELS: Record<ConnectionState, string> = {
  connected: "Connected",
  connecting: "Connecting…",
  reconnecting: "Reconnecting…",
  disconnected: "Disconnected",
};

const STATE_DOTS: Record<ConnectionState, string> = {
  connected: "bg-green-500",
  connecting: "bg-yellow-500 animate-pulse",
  reconnecting: "bg-yellow-500 animate-pulse",
  disconnected: "bg-red-500",
};

/** The server-connection page: the socket's state, connect and disconnect, and the stored address. */
export function ServerConnectionPage() {
  // The page's copy of the socket's status; a disconnect also clears the shown error.
  const [status, setStatus] = useState<ConnectionStatus | null>(null);
  useEffect(() => wsClient.subscribe(setStatus), []);
  const client = useQueryClient();
  const config = useQuery(appConfigQuery());
  // The stored address until one is typed.
  const [typed, setAddress] = useState<string | null>(null);
  const address = typed ?? config.data?.server_url ?? "";
  const loading = config.isPending && !config.isError;
  const [connecting, setConnecting] = useState(false);
  const [saving, setSaving] = useState(false);

  // A failed read is reported once it settles.
  const failure = config.isError && !config.isFetching ? config.error : null;
  useEffect(() => {
    if (failure) toast.error(formatError(failure));
  }, [failure]);
  /** The configuration after a save, read again for every reader of it. */
  const readStoredAgain = () => void client.invalidateQueries({ queryKey: appConfigQuery().queryKey });

  const state: ConnectionState = status?.state ?? "disconnected";
  const busyState = state === "connecting" || state === "reconnecting";
  const trimmed = address.trim();

  async function connect() {
    setConnecting(true);
    if (await connectManually(address)) {
      toast.success("Connected to server successfully");
      await saveServerAddress(normalizeWsUrl(trimmed)).then(readStoredAgain, (failure: unknown) =>
        logger.warn("Failed to save config:", failure),
      );
    }
    setConnecting(false);
  }

  function disconnect() {
    wsClient.disconnect();
    setStatus((shown) => shown && { ...shown, state: "disconnected", error: null });
    toast.success("Disconnected from server");
  }

  function cancel() {
    wsClient.cancelConnect();
    setConnecting(false);
  }

  async function save() {
    setSaving(true);
    try {
      await saveServerAddress(trimmed === "" ? null : normalizeWsUrl(trimmed));
      readStoredAgain();
      toast.success("Configuration saved successfully");
    } catch (failure) {
      logger.error("Failed to save config:", failure);
      toast.error(formatError(failure));
    } finally {
      setSaving(false);
    }
  }

  if (loading) {
    return (
      <div className="flex h-64 items-center justify-center" role="status">
        <Loader2 className="size-6 animate-spin text-muted-foreground" aria-hidden />
      </div>
    );
  }

  return (
    <div className="mx-auto grid max-w-3xl gap-6 p-6">
      <h1 className="text-2xl font-semibold">Server Connection</h1>

      <Card>
        <CardHeader>
          <CardTitle>Connection Status</CardTitle>
          <CardDescription>Current connection to the VELK server</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-3">
          <div className="flex items-center gap-3" data-testid="connection-state">
            <span className={cn("size-3 rounded-full", STATE_DOTS[state])} aria-hidden />
            <div className="grid gap-0.5">
              <span className="font-medium">{STATE_LABELS[state]}</span>
              {status?.url && <span className="font-mono text-xs text-muted-foreground">{status.url}</span>}
              {status?.error && <span className="text-xs text-destructive">{status.error}</span>}
            </div>
          </div>
          {state === "connected" ? (
            <p className="rounded-md border border-green-200 bg-green-50 p-3 text-sm text-green-800 dark:border-green-900 dark:bg-green-950 dark:text-green-200">
              All data operations are being routed through the server via WebSocket.
            </p>
          ) : (
            trimmed !== "" && (
              <p className="rounded-md border border-amber-200 bg-amber-50 p-3 text-sm text-amber-800 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-200">
                While disconnected, data operations fall back to the local native proxy. Most features need an active server
                connection.
              </p>
            )
          )}
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Server Configuration</CardTitle>
          <CardDescription>Configure the VELK server this client connects to</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4">
          <ServerAddressField
            value={address}
            onChange={setAddress}
            onEnter={() => {
              if (trimmed !== "" && state !== "connected" && !busyState) void connect();
            }}
            disabled={state === "connected"}
            helpLead="The IP address and port of your VELK server."
          />
          <div className="flex gap-2">
            {busyState ? (
              <>
                <Button variant="outline" onClick={disconnect}>
                  Disconnect
                </Button>
                <Button variant="outline" onClick={cancel}>
                  Cancel
                </Button>
              </>
            ) : state === "connected" ? (
              <Button variant="outline" onClick={disconnect}>
                Disconnect
              </Button>
            ) : (
              <Button onClick={() => void connect()} disabled={connecting || trimmed === ""}>
                {connecting ? "Connecting…" : "Connect"}
              </Button>
            )}
          </div>
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Persist Configuration</CardTitle>
          <CardDescription>Save the current settings so they survive app restarts</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4">
          <p className="text-sm text-muted-foreground">
            Saving the configuration will persist the server URL. The app will use these settings on next startup.
          </p>
          <code className="rounded bg-muted px-2 py-1 font-mono text-xs" data-testid="configured-address">
            {trimmed === "" ? "No server configured" : trimmed}
          </code>
          <div>
            <Button onClick={() => void save()} disabled={saving}>
              {saving ? "Saving..." : "Save Configuration"}
            </Button>
          </div>
        </CardContent>
      </Card>
    </div>
  );
}
