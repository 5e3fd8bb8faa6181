"use client";

import type { KeyboardEvent } from "react";
import { toast } from "sonner";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { formatError } from "@/lib/api";
import { CONNECTION_CANCELLED, wsClient } from "@/lib/wsClient";

/** The "Server URL" field of the login page and the server-connection page, with its help line. */
export function ServerAddressField({
  value,
  onChange,
  onEnter,
  disabled,
  helpLead,
}: {
  value: string;
  onChange: (value: string) => void;
  /** Called on the Enter key. */
  onEnter: () => void;
  disabled?: boolean;
  helpLead: string;
}) {
  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key !== "Enter") return;
    event.preventDefault();
    onEnter();
  }
  return (
    <div className="grid gap-2">
      <Label htmlFor="server-url">Server URL</Label>
      <Input
        id="server-url"
        className="font-mono"
        placeholder="e.g. 192.168.1.100:2577"
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <p className="text-xs text-muted-foreground">
        {helpLead} The <code>ws://</code> or <code>wss://</code> prefix and the <code>/ws</code> path are added automatically.
        Tailscale host names use <code>wss://</code> by default (Tailscale provides their TLS).
      </p>
    </div>
  );
}

/**
 * A connect the user asked for, with the trimmed address. Yields false when
 * the address is empty or the connect failed: a cancelled connect ends
 * silently, any other failure is shown and leaves the client disconnected,
 * as a failure rather than at the user's request.
 */
export async function connectManually(address: string): Promise<boolean> {
  const typed = address.trim();
  if (typed === "") {
    toast.error("Please enter a server URL");
    return false;
  }
  try {
    await wsClient.connect(typed);
    return true;
  } catch (failure) {
    const message = failure instanceof Error ? failure.message || "Connection failed" : formatError(failure);
    if (message !== CONNECTION_CANCELLED) {
      toast.error(message);
      wsClient.cancelConnect({ failed: true });
    }
    return false;
  }
}
