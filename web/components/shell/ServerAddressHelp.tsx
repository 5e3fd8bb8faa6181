/** The help line under a server address field. */
export function ServerAddressHelp({ lead }: { lead: string }) {
  return (
    <p className="text-xs text-muted-foreground">
      {lead} The <code>ws://</code> or <code>wss://</code> prefix and the <code>/ws</code> path are added automatically.
      Tailscale host names use <code>wss://</code> by default (Tailscale provides their TLS).
    </p>
  );
}
