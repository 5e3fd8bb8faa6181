// The shell frame in Chromium against the stand-in server: first
// administrator, sign-in, the session gate and its return path, the server
// page, density and theme.

import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startE2E, type App, type E2E } from "./harness.ts";
import { placementOf, toastShown } from "./toasts.ts";

const ADMIN = { name: "  Ana Admin ", pin: "4821" };

let e2e: E2E;
const apps: App[] = [];

beforeAll(async () => {
  e2e = await startE2E();
});
afterAll(() => e2e?.close());
afterEach(async () => {
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

/** A page whose native side is connected to the stand-in server, as after a normal start. */
async function connectedApp(options?: Parameters<E2E["newApp"]>[0]): Promise<App> {
  const app = await e2e.newApp(options);
  app.native.connectTo(e2e.server.wsUrl);
  apps.push(app);
  return app;
}

async function waitForPath(app: App, path: string): Promise<void> {
  await app.page.waitForURL((url) => url.pathname + url.search === path);
}

async function signIn(app: App, pin: string): Promise<void> {
  const field = app.page.getByLabel("4-Digit PIN");
  await field.fill(pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
}

describe("first start", () => {
  it("creates the first administrator, name as typed, who then signs in", async () => {
    const app = await connectedApp();
    await app.open("/login");
    const page = app.page;
    await page.getByText("No admin users found. Create the first admin account.").waitFor();
    await page.getByText("VELK v3.2.8").waitFor();

    await page.getByRole("button", { name: "Create Admin Account" }).click();
    await toastShown(page, "Please enter your name");

    await page.getByLabel("Your Name").fill(ADMIN.name);
    await page.getByLabel("4-Digit PIN").fill("4a8b2c1d9");
    expect(await page.getByLabel("4-Digit PIN").inputValue()).toBe("4821");
    await page.getByLabel("Confirm PIN").fill("4822");
    await page.getByRole("button", { name: "Create Admin Account" }).click();
    await toastShown(page, "PINs do not match");

    await page.getByLabel("Confirm PIN").fill(ADMIN.pin);
    await page.getByRole("button", { name: "Create Admin Account" }).click();
    await toastShown(page, `Admin account created for ${ADMIN.name}!`);
    expect(e2e.server.store.data.users.map((user) => user.name)).toEqual([ADMIN.name]);

    await page.getByText("Enter your 4-digit PIN to continue").waitFor();
    await signIn(app, ADMIN.pin);
    await waitForPath(app, "/dashboard");
    await toastShown(page, `Welcome back, ${ADMIN.name}!`);
    await page.getByRole("heading", { name: "Dashboard" }).waitFor();
    await page.getByTestId("server-connection-indicator").getByText(`Connected (${e2e.server.wsUrl})`).waitFor();
  });
});

/** The administrator of the first test, made directly when that test did not get to it. */
async function ensureAdmin(): Promise<void> {
  if (e2e.server.store.data.users.length === 0) await e2e.server.hooks.createUser({ ...ADMIN, role: "ADMIN" });
}

describe("signed in", () => {
  beforeAll(ensureAdmin);

  it("refuses a wrong PIN, then accepts the right one", async () => {
    const app = await connectedApp();
    await app.open("/login");
    await app.page.getByText("Enter your 4-digit PIN to continue").waitFor();

    await signIn(app, "12");
    await toastShown(app.page, "Please enter a 4-digit PIN");
    await signIn(app, "0000");
    await toastShown(app.page, "Invalid PIN");
    expect(app.location()).toBe("/login");
    // The refused PIN is gone from the field, which keeps the focus for the next try.
    const field = app.page.getByLabel("4-Digit PIN");
    await expect.poll(() => field.inputValue()).toBe("");
    expect(await field.evaluate((input) => input === document.activeElement)).toBe(true);

    await signIn(app, ADMIN.pin);
    await waitForPath(app, "/dashboard");
  });

  it("sends a signed-out visit of /bank-payments to the login page and back after sign-in", async () => {
    const app = await connectedApp();
    await app.open("/bank-payments");
    await waitForPath(app, "/login?returnUrl=%2Fbank-payments");
    await app.page.getByText("Enter your 4-digit PIN to continue").waitFor();
    await signIn(app, ADMIN.pin);
    await waitForPath(app, "/bank-payments");
    await app.page.getByRole("heading", { name: "Bank Payments" }).waitFor();
  });

  it("does not follow a return path that leaves the interface", async () => {
    const app = await connectedApp();
    await app.open("/login?returnUrl=%2F%2Fexample.test");
    await app.page.getByText("Enter your 4-digit PIN to continue").waitFor();
    await signIn(app, ADMIN.pin);
    await waitForPath(app, "/dashboard");
    expect(new URL(app.page.url()).origin).toBe(e2e.exportUrl);
  });

  it("forwards a resumed session from the login page straight to the return path", async () => {
    const app = await connectedApp();
    await app.open("/login");
    await signIn(app, ADMIN.pin);
    await waitForPath(app, "/dashboard");
    // A new page load offers the stored session token in its handshake.
    await app.open("/login?returnUrl=%2Fbank-payments");
    await waitForPath(app, "/bank-payments");
  });

  it("asks for the server address when none is configured, connects and stores the probed socket URL", async () => {
    const app = await e2e.newApp();
    apps.push(app);
    Object.assign(app.native.config, { db_path: "/data/velk.db", silent_update: false });
    await app.open("/login");
    const page = app.page;
    await page.getByText("Could not automatically connect to the server. Enter your server address below.").waitFor();
    expect(app.native.callsOf("get_server_connection_status")).toEqual([]);

    await page.getByLabel("Server URL").fill("127.0.0.1:1");
    await page.getByRole("button", { name: "Connect to Server" }).click();
    await toastShown(page, "Could not connect: server unreachable on HTTPS or HTTP.");

    await page.getByLabel("Server URL").fill(` 127.0.0.1:${e2e.server.port} `);
    await page.getByLabel("Server URL").press("Enter");
    await toastShown(page, "Connected to server!");
    await page.getByText("Enter your 4-digit PIN to continue").waitFor();
    expect(app.native.config).toEqual({
      server_url: e2e.server.wsUrl,
      db_path: "/data/velk.db",
      attachments_path: null,
      logs_dir: null,
      silent_update: false,
    });
  });

  it("stores the connected address alone when the configuration cannot be read", async () => {
    const app = await e2e.newApp();
    apps.push(app);
    app.native.failures.set("get_app_config", "key must be a string at line 1 column 2");
    await app.open("/login");
    const page = app.page;
    await page.getByLabel("Server URL").fill(`127.0.0.1:${e2e.server.port}`);
    await page.getByRole("button", { name: "Connect to Server" }).click();
    await toastShown(page, "Connected to server!");
    await expect.poll(() => app.native.callsOf("save_app_config").length).toBe(1);
    // The address, the other texts null and the silent-update flag left to the native side.
    const saved = app.native.callsOf("save_app_config")[0].args;
    expect(saved).toMatchObject({ serverUrl: e2e.server.wsUrl, dbPath: null, attachmentsPath: null, logsDir: null });
    expect(saved).not.toHaveProperty("silentUpdate");
    expect(app.native.config.server_url).toBe(e2e.server.wsUrl);
  });

  it("saves a typed server address, normalised, keeping the other configuration values", async () => {
    const app = await connectedApp();
    Object.assign(app.native.config, {
      db_path: "/data/velk.db",
      attachments_path: "/data/attachments",
      logs_dir: "/var/log/velk",
      silent_update: true,
    });
    await app.open("/login?returnUrl=%2Fadmin%2Fserver");
    await signIn(app, ADMIN.pin);
    await waitForPath(app, "/admin/server");
    const page = app.page;
    const field = page.getByLabel("Server URL");
    expect(await field.inputValue()).toBe(e2e.server.wsUrl);
    await page.getByTestId("connection-state").getByText("Connected", { exact: true }).waitFor();
    expect(await field.isDisabled()).toBe(true);

    await page.getByRole("button", { name: "Disconnect" }).click();
    await toastShown(page, "Disconnected from server");
    await page.getByTestId("connection-state").getByText("Disconnected", { exact: true }).waitFor();

    // Saved as typed, without connecting.
    const address = `  127.0.0.1:${e2e.server.port}  `;
    await field.fill(address);
    await page.getByRole("button", { name: "Save Configuration" }).click();
    await toastShown(page, "Configuration saved successfully");
    const expected = {
      server_url: `ws://127.0.0.1:${e2e.server.port}/ws`,
      db_path: "/data/velk.db",
      attachments_path: "/data/attachments",
      logs_dir: "/var/log/velk",
      silent_update: true,
    };
    expect(app.native.config).toEqual(expected);

    // Connected through the probe, then stored the same way.
    app.native.config.server_url = null;
    await page.getByRole("button", { name: "Connect", exact: true }).click();
    await toastShown(page, "Connected to server successfully");
    await expect.poll(() => app.native.config).toEqual(expected);
    const saves = app.native.callsOf("save_app_config");
    expect(saves.at(-1)?.args).toMatchObject({
      serverUrl: expected.server_url,
      dbPath: "/data/velk.db",
      attachmentsPath: "/data/attachments",
      logsDir: "/var/log/velk",
      silentUpdate: true,
    });
  });
});

describe("messages on the pages", () => {
  beforeAll(ensureAdmin);

  /** The controls on the right of the dashboard's bar. */
  const barControls = {
    "the user": '[data-testid="navbar-user"]',
    "Log out": 'button[aria-label="Log out"]',
    "the year": '[data-testid="year-selector"]',
  };

  it.each([["normal"], ["comfortable"]])(
    "shows toasts at the bottom right, below the navigation bar and leaving its controls free (%s density)",
    async (density) => {
      const app = await connectedApp();
      await app.context.addInitScript((value) => localStorage.setItem("viewDensity", value), density);
      await app.open("/login?returnUrl=%2Fdashboard");
      // Measured by the page where the toast comes to rest: a busy machine can spend its four seconds in one step.
      const placement = placementOf(app.page, `Welcome back, ${ADMIN.name}!`, {
        navbar: "[data-slot=navbar] header",
        ...barControls,
      });
      await signIn(app, ADMIN.pin);
      await waitForPath(app, "/dashboard");
      const { toast: message, viewport, elements } = await placement;
      const { navbar, ...controls } = elements;

      expect(message.y).toBeGreaterThanOrEqual(navbar.y + navbar.height);
      expect(message.x + message.width).toBeGreaterThan(viewport.width - 64);
      expect(message.y + message.height).toBeGreaterThan(viewport.height - 64);
      expect(message.y + message.height).toBeLessThanOrEqual(viewport.height);
      // The bar's controls on the right take the pointer while the toast shows.
      expect(Object.fromEntries(Object.entries(controls).map(([name, { free }]) => [name, free]))).toEqual({
        "the user": true,
        "Log out": true,
        "the year": true,
      });
    },
  );

  it("names the host an http address could not reach, and shows no earlier address beside a failed probe", async () => {
    const app = await connectedApp();
    await app.open("/login?returnUrl=%2Fadmin%2Fserver");
    await signIn(app, ADMIN.pin);
    await waitForPath(app, "/admin/server");
    const page = app.page;
    const state = page.getByTestId("connection-state");
    const badge = page.getByTestId("server-connection-indicator");
    await state.getByText(e2e.server.wsUrl).waitFor();
    await page.getByRole("button", { name: "Disconnect" }).click();
    await state.getByText("Disconnected", { exact: true }).waitFor();

    await page.getByLabel("Server URL").fill("http://nohost.invalid:2577");
    await page.getByRole("button", { name: "Connect", exact: true }).click();
    await toastShown(page, "Could not reach nohost.invalid:2577");
    await state.getByText("Could not reach nohost.invalid:2577").waitFor();

    const probeFailed = "Could not connect: server unreachable on HTTPS or HTTP.";
    await page.getByLabel("Server URL").fill("127.0.0.1:1");
    await page.getByRole("button", { name: "Connect", exact: true }).click();
    await toastShown(page, probeFailed);
    await state.getByText(probeFailed).waitFor();
    for (const place of [state, badge]) {
      const text = await place.innerText();
      expect(text).not.toContain(e2e.server.wsUrl);
      expect(text).not.toContain("nohost.invalid");
    }
  });
});

describe("window-height boxes under a density zoom", () => {
  /** How far the document reaches below the window. */
  const overflow = (page: Page) => page.evaluate(() => document.scrollingElement!.scrollHeight - window.innerHeight);

  it("fits the start-up waiting screen into the window", async () => {
    const app = await e2e.newApp();
    apps.push(app);
    // A configured server the native side has not reached yet: the automatic connection waits.
    app.native.config.server_url = e2e.server.wsUrl;
    await app.context.addInitScript(() => localStorage.setItem("viewDensity", "comfortable"));
    await app.open("/login");
    await app.page.getByText("Connecting to server...").waitFor();
    expect(await app.page.evaluate(() => document.documentElement.style.zoom)).toBe("1.125");
    expect(await overflow(app.page)).toBe(0);
  });

  it("fits the page error into the window", async () => {
    const app = await connectedApp();
    await app.context.addInitScript(() => {
      localStorage.setItem("viewDensity", "comfortable");
      // The login page fails while reading its return path.
      const get = URLSearchParams.prototype.get;
      URLSearchParams.prototype.get = function (this: URLSearchParams, key: string) {
        if (key === "returnUrl") throw new Error("unreadable query");
        return get.call(this, key);
      };
    });
    await app.open("/login");
    await app.page.getByRole("heading", { name: "Page Error" }).waitFor();
    expect(await app.page.evaluate(() => document.documentElement.style.zoom)).toBe("1.125");
    expect(await overflow(app.page)).toBe(0);
  });
});

describe("display", () => {
  const rootStyle = (page: Page) =>
    page.evaluate(() => {
      const root = document.documentElement;
      return {
        zoom: root.style.getPropertyValue("zoom"),
        appZoom: root.style.getPropertyValue("--app-zoom"),
        inverse: root.style.getPropertyValue("--app-zoom-inverse"),
        dark: root.classList.contains("dark"),
        light: root.classList.contains("light"),
      };
    });

  it("keeps the density and the theme across reloads", async () => {
    const app = await connectedApp();
    const page = app.page;
    await app.open("/login");
    expect(await rootStyle(page)).toMatchObject({ zoom: "", appZoom: "", light: true, dark: false });

    await page.evaluate(() => {
      localStorage.setItem("viewDensity", "comfortable");
      localStorage.setItem("theme", "dark");
    });
    for (let load = 0; load < 2; load++) {
      await page.reload({ waitUntil: "domcontentloaded" });
      expect(await rootStyle(page)).toEqual({
        zoom: "1.125",
        appZoom: "1.125",
        inverse: "0.8888888888888888",
        dark: true,
        light: false,
      });
    }

    await page.evaluate(() => localStorage.setItem("viewDensity", "wide"));
    await page.reload({ waitUntil: "domcontentloaded" });
    expect(await rootStyle(page)).toMatchObject({ zoom: "", appZoom: "", inverse: "" });
  });

  it("follows the system's dark preference when the theme is system", async () => {
    const app = await connectedApp({ colorScheme: "dark" });
    await app.open("/login");
    await app.page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await app.page.evaluate(() => localStorage.setItem("theme", "light"));
    await app.page.reload({ waitUntil: "domcontentloaded" });
    expect(await rootStyle(app.page)).toMatchObject({ light: true, dark: false });
  });

  it("marks a web view that measures zoomed boxes in zoomed pixels", async () => {
    const app = await connectedApp();
    await app.open("/login");
    const { measured, fix } = await app.page.evaluate(() => {
      const probe = document.createElement("div");
      probe.style.cssText = "position:fixed;left:-9999px;width:100px;height:10px;zoom:2";
      document.body.appendChild(probe);
      const width = probe.getBoundingClientRect().width;
      probe.remove();
      return { measured: width, fix: document.documentElement.classList.contains("popper-zoom-fix") };
    });
    expect(fix).toBe(measured > 150);
  });
});
