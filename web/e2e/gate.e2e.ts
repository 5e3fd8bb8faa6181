// The session gate after the interface's socket reconnects.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startServer, type RunningServer } from "../../test-server/src/index.ts";
import { startE2E, type App, type E2E } from "./harness.ts";

const USER = { name: "Rana", pin: "5150", role: "ADMIN" as const };

let e2e: E2E;
let restarted: RunningServer | null = null;

beforeAll(async () => {
  e2e = await startE2E();
  await e2e.server.hooks.createUser(USER);
});
afterAll(async () => {
  await restarted?.close();
  await e2e?.close();
});

async function signedInOnDashboard(): Promise<App> {
  const app = await e2e.newApp();
  app.native.connectTo(e2e.server.wsUrl);
  await app.open("/login?returnUrl=%2Fdashboard");
  await app.page.getByLabel("4-Digit PIN").fill(USER.pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
  await app.page.waitForURL((url) => url.pathname === "/dashboard");
  return app;
}

/** Records every state the connection badge shows from now on. */
async function recordBadgeStates(app: App): Promise<() => Promise<string[]>> {
  await app.page.evaluate(() => {
    const badge = document.querySelector("[data-testid=server-connection-indicator]");
    const states: string[] = [];
    (window as unknown as { __badgeStates: string[] }).__badgeStates = states;
    new MutationObserver(() => states.push(badge?.getAttribute("data-state") ?? "")).observe(badge!, {
      attributes: true,
      attributeFilter: ["data-state"],
    });
  });
  return () => app.page.evaluate(() => (window as unknown as { __badgeStates: string[] }).__badgeStates);
}

describe("session gate after a reconnection", () => {
  it("keeps the page when the reconnection resumes the session", async () => {
    const app = await signedInOnDashboard();
    const badgeStates = await recordBadgeStates(app);
    e2e.server.hooks.closeConnections();
    await expect.poll(async () => (await badgeStates()).at(-1)).toBe("connected");
    expect(await badgeStates()).toContain("reconnecting");
    // The re-check after WS_RECONNECTED asks for the user again and finds one.
    await app.page.getByRole("heading", { name: "Dashboard" }).waitFor();
    expect(app.location()).toBe("/dashboard");
    expect(app.pageErrors).toEqual([]);
    await app.close();
  });

  it("sends the user to the login page when a restarted server did not resume the session", async () => {
    const app = await signedInOnDashboard();
    const { port } = e2e.server;
    await e2e.server.close();
    restarted = await startServer({ port, webExportDir: null });
    await restarted.hooks.createUser(USER);
    await app.page.waitForURL((url) => url.pathname + url.search === "/login?returnUrl=%2Fdashboard");
    expect(app.pageErrors).toEqual([]);
    await app.close();
  });
});
