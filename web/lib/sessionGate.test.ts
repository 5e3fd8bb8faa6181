import { describe, expect, it, vi } from "vitest";
import { checkSession, isPublicPath, loginPathFor, safeReturnPath, showsBeforeCheck, type GateClient } from "./sessionGate";
import type { ConnectionStatus } from "./wsClient";

describe("isPublicPath", () => {
  it.each([
    ["/", true],
    ["/login", true],
    ["/m-upload", true],
    ["/m-upload.html", true],
    ["/api/auth/callback", true],
    ["/api/auth", false],
    ["/login/", false],
    ["/dashboard", false],
    ["/admin/server", false],
  ])("%s: %s", (path, isPublic) => {
    expect(isPublicPath(path)).toBe(isPublic);
  });
});

describe("safeReturnPath", () => {
  it.each([
    ["/bank-payments", "/bank-payments"],
    ["/admin/users?tab=2#x", "/admin/users?tab=2#x"],
    ["/", "/"],
    ["//example.test", "/dashboard"],
    ["/\\example.test", "/dashboard"],
    ["/\t/example.test", "/dashboard"],
    ["https://example.test/x", "/dashboard"],
    ["javascript:alert(1)", "/dashboard"],
    ["bank-payments", "/dashboard"],
    ["", "/dashboard"],
    [null, "/dashboard"],
    [undefined, "/dashboard"],
  ])("%j goes to %j", (returnUrl, path) => {
    expect(safeReturnPath(returnUrl)).toBe(path);
  });

  it("encodes the path for the login page", () => {
    expect(loginPathFor("/bank-payments")).toBe("/login?returnUrl=%2Fbank-payments");
  });
});

function client(status: Partial<ConnectionStatus>, wait: () => Promise<void> = () => Promise.resolve()): GateClient {
  return {
    status: { connected: false, url: null, error: null, state: "disconnected", ...status },
    waitForConnection: vi.fn(wait),
  };
}

describe("checkSession", () => {
  const user = () => Promise.resolve({ id: "1", name: "Admin" });
  const nobody = () => Promise.resolve(null);

  it.each([
    ["connected with a user", { connected: true, state: "connected" as const }, user, "approve"],
    ["connected without a user", { connected: true, state: "connected" as const }, nobody, "login"],
    [
      "connected, user check failing",
      { connected: true, state: "connected" as const },
      () => Promise.reject(new Error("x")),
      "login",
    ],
    ["disconnected", { state: "disconnected" as const }, user, "login"],
    ["during a handshake", { connected: false, state: "connected" as const }, user, "login"],
  ])("%s", async (_name, status, getUser, outcome) => {
    const gateClient = client(status);
    await expect(checkSession(gateClient, getUser)).resolves.toBe(outcome);
    expect(gateClient.waitForConnection).not.toHaveBeenCalled();
  });

  it.each(["connecting", "reconnecting"] as const)("waits 5 s while %s, then checks the user", async (state) => {
    const gateClient = client({ state });
    await expect(checkSession(gateClient, user)).resolves.toBe("approve");
    expect(gateClient.waitForConnection).toHaveBeenCalledWith(5000);
  });

  it("sends to the login page when the wait fails", async () => {
    const getUser = vi.fn(user);
    const gateClient = client({ state: "reconnecting" }, () => Promise.reject(new Error("Server unreachable")));
    await expect(checkSession(gateClient, getUser)).resolves.toBe("login");
    expect(getUser).not.toHaveBeenCalled();
  });
});

describe("showsBeforeCheck", () => {
  const status = (state: ConnectionStatus["state"], connected = false): ConnectionStatus => ({
    connected,
    url: null,
    error: null,
    state,
  });

  it.each<[string, boolean, ConnectionStatus, boolean]>([
    ["nobody known signed in yet, connected", false, status("connected", true), false],
    ["nobody known signed in yet, reconnecting", false, status("reconnecting"), false],
    ["signed in, connected", true, status("connected", true), true],
    ["signed in, connecting", true, status("connecting"), true],
    ["signed in, reconnecting", true, status("reconnecting"), true],
    ["signed in, disconnected (by the user or for good)", true, status("disconnected"), false],
    ["signed in, during a handshake", true, status("connected"), false],
  ])("%s", (_name, signedIn, connection, shown) => {
    expect(showsBeforeCheck(signedIn, connection)).toBe(shown);
  });
});
