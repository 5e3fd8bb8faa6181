"use client";

// The logic of the login page: the start-up that waits for the native side's
// connection and picks the form to show, the jump onward for a session that
// is already signed in, and the actions of the three forms.

import { useQueryClient } from "@tanstack/react-query";
import { useRouter } from "next/navigation";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { useWs } from "@/components/connection";
import {
  checkAdmin,
  formatError,
  getAppConfig,
  getServerConnectionStatus,
  login,
  saveServerAddress,
  setupAdmin,
} from "@/lib/api";
import { logger } from "@/lib/logger";
import { currentUserQuery } from "@/lib/queries";
import { DEFAULT_RETURN_PATH, safeReturnPath } from "@/lib/sessionGate";
import { wsClient } from "@/lib/wsClient";
import { connectManually } from "./ServerAddressField";

/** How often, and how far apart, the start-up asks whether the native side is connected. */
export const NATIVE_STATUS_POLLS = 10;
export const NATIVE_STATUS_POLL_MS = 1000;

export type LoginView = "waiting" | "server" | "setup" | "signin";

const isPin = (pin: string) => /^\d{4}$/.test(pin);

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/**
 * Start-up: wait for the native side's connection, connect the socket, then
 * offer the right form; a session already signed in (resumed by the
 * handshake) goes on to the return path. A window whose user ended its
 * connection is offered the address form instead: it stays without a
 * connection until the user connects. The form says whether it is shown
 * because the user disconnected (`disconnectedAtRequest`).
 */
export function useLoginStartup() {
  const router = useRouter();
  const { status } = useWs();
  const [initializing, setInitializing] = useState(true);
  const [waitingNative, setWaitingNative] = useState(false);
  const [waitingAddress, setWaitingAddress] = useState<string | null>(null);
  const [view, setView] = useState<LoginView>("waiting");
  const [address, setAddress] = useState("");
  const [disconnectedAtRequest, setDisconnectedAtRequest] = useState(false);
  const returnPath = useRef(DEFAULT_RETURN_PATH);
  const alive = useRef(true);

  async function showAccountForm() {
    const hasAdmin = await checkAdmin();
    if (alive.current) setView(hasAdmin ? "signin" : "setup");
  }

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
          // No address, or a connection its user ended: the user connects, the page does not.
          if (!serverUrl || wsClient.endedByUser) {
            setDisconnectedAtRequest(wsClient.disconnectedAtRequest);
            showServerForm(serverUrl ?? "");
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
  }, []);

  const connected = status.connected;
  const queryClient = useQueryClient();
  useEffect(() => {
    if (initializing || !connected) return;
    let current = true;
    // Asked afresh, as the session gate asks: the answer is kept for the pages the user goes on to.
    queryClient
      .fetchQuery({ ...currentUserQuery(), staleTime: 0 })
      .then((user) => {
        if (current && user) router.replace(returnPath.current);
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [initializing, connected, router, queryClient]);

  return {
    initializing,
    waitingNative,
    setWaitingNative,
    waitingAddress,
    view,
    setView,
    address,
    setAddress,
    disconnectedAtRequest,
    returnPath,
    alive,
    showAccountForm,
  };
}

export type LoginStartup = ReturnType<typeof useLoginStartup>;

/** The actions of the sign-in, first-administrator and server-address forms, with their fields. */
export function useLoginForms(startup: LoginStartup) {
  const router = useRouter();
  const { alive, returnPath, address, setView, setWaitingNative, showAccountForm } = startup;
  const [pin, setPin] = useState("");
  const [name, setName] = useState("");
  const [adminPin, setAdminPin] = useState("");
  const [confirmPin, setConfirmPin] = useState("");
  const [busy, setBusy] = useState(false);
  const [connecting, setConnecting] = useState(false);
  const pinField = useRef<HTMLInputElement>(null);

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

  return {
    pin,
    setPin,
    name,
    setName,
    adminPin,
    setAdminPin,
    confirmPin,
    setConfirmPin,
    busy,
    connecting,
    pinField,
    signIn,
    createAdmin,
    connectToAddress,
    cancelConnect,
  };
}

export type LoginForms = ReturnType<typeof useLoginForms>;
