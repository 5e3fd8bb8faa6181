"use client";

import { Loader2, Server } from "lucide-react";
import { useRouter } from "next/navigation";
import { useEffect, useRef, useState, type FormEvent, type ReactNode, type Ref } from "react";
import { toast } from "sonner";
import { useWs } from "@/components/connection";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { checkAdmin, formatError, getAppConfig, getCurrentUser, getServerConnectionStatus, login, setupAdmin } from "@/lib/api";
import { logger } from "@/lib/logger";
import { saveServerAddress } from "@/lib/serverAddress";
import { DEFAULT_RETURN_PATH, safeReturnPath } from "@/lib/sessionGate";
import { wsClient } from "@/lib/wsClient";
import { AppVersionFooter } from "./AppVersionFooter";
import { ServerAddressField, connectManually } from "./ServerAddressField";

/** How often, and how far apart, the start-up asks whether the native side is connected. */
export const NATIVE_STATUS_POLLS = 10;
export const NATIVE_STATUS_POLL_MS = 1000;

/** A PIN field keeps digits only, at most four. */
export function pinInput(text: string): string {
  return text.replace(/\D/g, "").slice(0, 4);
}

const isPin = (pin: string) => /^\d{4}$/.test(pin);

type View = "waiting" | "server" | "setup" | "signin";

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

function PinField({
  id,
  label,
  value,
  onChange,
  placeholder,
  autoFocus,
  large,
  inputRef,
}: {
  id: string;
  label: string;
  value: string;
  onChange: (pin: string) => void;
  placeholder: string;
  autoFocus?: boolean;
  large?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}) {
  return (
    <div className="grid gap-2">
      <Label htmlFor={id}>{label}</Label>
      <Input
        ref={inputRef}
        id={id}
        type="password"
        inputMode="numeric"
        autoComplete="off"
        placeholder={placeholder}
        value={value}
        autoFocus={autoFocus}
        className={large ? "h-12 text-center text-2xl tracking-[0.5em] md:text-2xl" : undefined}
        onChange={(event) => onChange(pinInput(event.target.value))}
      />
    </div>
  );
}

function WaitingView({ waitingNative, address }: { waitingNative: boolean; address: string | null }) {
  return (
    <div className="flex flex-col items-center gap-3 text-center" role="status">
      <div className="flex size-16 items-center justify-center rounded-full bg-muted">
        <Loader2 className="size-8 animate-spin text-muted-foreground" aria-hidden />
      </div>
      <p className="text-sm text-muted-foreground">
        {waitingNative ? "Connecting to server..." : "Initializing application..."}
      </p>
      {waitingNative && address && <code className="rounded bg-muted px-2 py-1 font-mono text-xs">{address}</code>}
    </div>
  );
}

function ServerAddressCard({
  address,
  onChange,
  connecting,
  onConnect,
  onCancel,
}: {
  address: string;
  onChange: (address: string) => void;
  connecting: boolean;
  onConnect: () => void;
  onCancel: () => void;
}) {
  return (
    <Card className="w-full max-w-md">
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          <Server className="size-5" aria-hidden />
          Server Connection
        </CardTitle>
        <CardDescription>Could not automatically connect to the server. Enter your server address below.</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-4">
        <ServerAddressField
          value={address}
          onChange={onChange}
          onEnter={() => {
            if (address.trim() !== "" && !connecting) onConnect();
          }}
          helpLead="The IP and port of your VELK server."
        />
        {connecting ? (
          <Button variant="outline" onClick={onCancel}>
            Cancel
          </Button>
        ) : (
          <Button onClick={onConnect} disabled={address.trim() === ""}>
            Connect to Server
          </Button>
        )}
        <p className="text-xs text-muted-foreground">
          Make sure the VELK server is running and accessible. Enter the server address and PIN configured by your
          administrator.
        </p>
      </CardContent>
    </Card>
  );
}

/** A card holding one form of the login page, with its submit button. */
function FormCard({
  title,
  description,
  narrow,
  onSubmit,
  busy,
  submitText,
  busyText,
  children,
}: {
  title: string;
  description: string;
  narrow?: boolean;
  onSubmit: (event: FormEvent) => void;
  busy: boolean;
  submitText: string;
  busyText: string;
  children: ReactNode;
}) {
  return (
    <Card className={narrow ? "w-full max-w-sm" : "w-full max-w-md"}>
      <CardHeader className={narrow ? "text-center" : undefined}>
        <CardTitle>{title}</CardTitle>
        <CardDescription>{description}</CardDescription>
      </CardHeader>
      <CardContent>
        <form className="grid gap-4" onSubmit={onSubmit}>
          {children}
          <Button type="submit" disabled={busy}>
            {busy && <Loader2 className="animate-spin" aria-hidden />}
            {busy ? busyText : submitText}
          </Button>
        </form>
      </CardContent>
    </Card>
  );
}

export function LoginPage() {
  const router = useRouter();
  const { status } = useWs();
  const [initializing, setInitializing] = useState(true);
  const [waitingNative, setWaitingNative] = useState(false);
  const [waitingAddress, setWaitingAddress] = useState<string | null>(null);
  const [view, setView] = useState<View>("waiting");
  const [address, setAddress] = useState("");
  const [pin, setPin] = useState("");
  const [name, setName] = useState("");
  const [adminPin, setAdminPin] = useState("");
  const [confirmPin, setConfirmPin] = useState("");
  const [busy, setBusy] = useState(false);
  const [connecting, setConnecting] = useState(false);
  const pinField = useRef<HTMLInputElement>(null);
  const returnPath = useRef(DEFAULT_RETURN_PATH);
  const alive = useRef(true);

  async function showAccountForm() {
    const hasAdmin = await checkAdmin();
    if (alive.current) setView(hasAdmin ? "signin" : "setup");
  }

  // Start-up: wait for the native side's connection, connect the socket, then
  // offer the right form.
  useEffect(() => {
    alive.current = true;
    returnPath.current = safeReturnPath(new URLSearchParams(window.location.search).get("returnUrl"));
    const showServerForm = (value: string) => {
      setAddress(value);
      setView("server");
    };
    (async () => {
      try {
        if (!wsClient.status.connected) {
          const config = await getAppConfig();
          const serverUrl = config.server_url;
          if (!serverUrl) {
            showServerForm("");
            return;
          }
          if (!alive.current) return;
          setWaitingAddress(serverUrl);
          setWaitingNative(true);
          for (let poll = 0; poll < NATIVE_STATUS_POLLS; poll++) {
            if ((await getServerConnectionStatus()).connected || !alive.current) break;
            await sleep(NATIVE_STATUS_POLL_MS);
          }
          if (!alive.current) return;
          const last = await getServerConnectionStatus();
          if (!last.connected) {
            showServerForm(last.url || serverUrl || "");
            return;
          }
          if (!wsClient.status.connected) {
            try {
              await wsClient.connect(serverUrl);
            } catch (failure) {
              logger.error("Failed to connect frontend WebSocket:", failure);
              toast.error("Server connected but WebSocket handshake failed.");
              showServerForm(serverUrl);
              return;
            }
          }
        }
        await showAccountForm();
      } catch (failure) {
        logger.error("Failed to initialize login page", failure);
        if (alive.current) setView("server");
      } finally {
        if (alive.current) {
          setInitializing(false);
          setWaitingNative(false);
        }
      }
    })();
    return () => {
      alive.current = false;
    };
    // Runs once per mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // A session that is already signed in (resumed by the handshake) goes on to the return path.
  const connected = status.connected;
  useEffect(() => {
    if (initializing || !connected) return;
    let current = true;
    getCurrentUser()
      .then((user) => {
        if (current && user) router.replace(returnPath.current);
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [initializing, connected, router]);

  async function signIn(event: FormEvent) {
    event.preventDefault();
    if (!isPin(pin)) {
      toast.error("Please enter a 4-digit PIN");
      return;
    }
    setBusy(true);
    try {
      const result = await login(pin);
      toast.success(`Welcome back, ${result.name}!`);
      router.push(returnPath.current);
    } catch (failure) {
      toast.error(formatError(failure));
      // A refused PIN is not left in the field to be sent again.
      if (alive.current) {
        setPin("");
        pinField.current?.focus();
      }
    } finally {
      if (alive.current) setBusy(false);
    }
  }

  async function createAdmin(event: FormEvent) {
    event.preventDefault();
    if (name.trim() === "") return void toast.error("Please enter your name");
    if (!isPin(adminPin)) return void toast.error("PIN must be exactly 4 digits");
    if (adminPin !== confirmPin) return void toast.error("PINs do not match");
    setBusy(true);
    try {
      const admin = await setupAdmin({ name, pin: adminPin });
      toast.success(`Admin account created for ${admin.name}!`);
      setAdminPin("");
      setConfirmPin("");
      setPin("");
      setView("signin");
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      if (alive.current) setBusy(false);
    }
  }

  async function connectToAddress() {
    setConnecting(true);
    if (!(await connectManually(address))) {
      if (alive.current) setConnecting(false);
      return;
    }
    toast.success("Connected to server!");
    const used = wsClient.status.url;
    if (used) await saveServerAddress(used).catch((failure) => logger.warn("Failed to save config:", failure));
    if (!alive.current) return;
    setConnecting(false);
    setWaitingNative(false);
    setView("signin");
    try {
      await showAccountForm();
    } catch {
      toast("Connected! Please restart the app to auto-connect on next startup.");
    }
  }

  function cancelConnect() {
    wsClient.cancelConnect();
    setConnecting(false);
  }

  let content;
  if (initializing || waitingNative || view === "waiting") {
    content = <WaitingView waitingNative={waitingNative} address={waitingAddress} />;
  } else if (view === "server") {
    content = (
      <ServerAddressCard
        address={address}
        onChange={setAddress}
        connecting={connecting}
        onConnect={() => void connectToAddress()}
        onCancel={cancelConnect}
      />
    );
  } else if (view === "setup") {
    content = (
      <FormCard
        title="Create Admin Account"
        description="No admin users found. Create the first admin account."
        onSubmit={createAdmin}
        busy={busy}
        submitText="Create Admin Account"
        busyText="Creating..."
      >
        <div className="grid gap-2">
          <Label htmlFor="admin-name">Your Name</Label>
          <Input id="admin-name" placeholder="Enter your name" value={name} onChange={(event) => setName(event.target.value)} />
        </div>
        <PinField id="admin-pin" label="4-Digit PIN" placeholder="Enter 4-digit PIN" value={adminPin} onChange={setAdminPin} />
        <PinField
          id="admin-pin-confirm"
          label="Confirm PIN"
          placeholder="Confirm 4-digit PIN"
          value={confirmPin}
          onChange={setConfirmPin}
        />
      </FormCard>
    );
  } else {
    content = (
      <FormCard
        title="Sign In"
        description="Enter your 4-digit PIN to continue"
        narrow
        onSubmit={signIn}
        busy={busy}
        submitText="Sign In"
        busyText="Signing in..."
      >
        <PinField
          id="pin"
          label="4-Digit PIN"
          placeholder="Enter 4-digit PIN"
          value={pin}
          onChange={setPin}
          inputRef={pinField}
          autoFocus
          large
        />
      </FormCard>
    );
  }

  return (
    <main className="flex min-h-app-screen items-center justify-center p-6 pb-12">
      {content}
      <AppVersionFooter />
    </main>
  );
}
