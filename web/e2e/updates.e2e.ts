// Application updates as a bookkeeper meets them, with the native updater
// played by the bridge double: an announced update offered, put off for a day
// and not offered again for that version; a download with its progress, a
// failure and a retry; the ready installer with the disk image's
// instructions; silent mode's idle restart countdown on the page's own clock;
// and the settings card's manual check and silent switch.

import type { Locator, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { hintOf } from "./hints.ts";
import { startE2E, type App, type E2E } from "./harness.ts";
import { UPDATES_DIR } from "./nativeDouble.ts";
import { ADMIN, PAYMENTS_PAGE, YEAR, addRow, field } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const MIB = 1024 * 1024;
const SHA = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
const announcement = (version: string, name = `VELK-${version}.dmg`, platform = "darwin") => ({
  platform,
  version,
  file: { name, size: MIB, sha256: SHA },
});
const IDLE_MS = 15 * 60_000;

let e2e: E2E;
const apps: App[] = [];

beforeAll(async () => {
  e2e = await startE2E();
  await e2e.server.hooks.createUser(ADMIN);
});
afterAll(async () => {
  await e2e?.close();
});
beforeEach(() => {
  e2e.server.hooks.setUpdateAnnouncement(null);
  e2e.server.hooks.clearReplyRules();
});
afterEach(async () => {
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

/** A window signed in on the payments page; silent updates and the page's fake clock on request. */
async function openSignedIn(options: { silent?: boolean; fakeClock?: boolean } = {}): Promise<App> {
  const app = await e2e.newApp();
  apps.push(app);
  if (options.silent) app.native.config.silent_update = true;
  if (options.fakeClock) await app.page.clock.install();
  app.native.connectTo(e2e.server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent("/bank-payments")}`);
  await app.page.getByLabel("4-Digit PIN").fill(ADMIN.pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
  await app.page.waitForURL((url) => url.pathname === "/bank-payments");
  await app.page.getByRole("button", { name: "Add Record" }).waitFor();
  // The updater has asked who the program is (the socket's handshake asked once before).
  await expect.poll(() => app.native.callsOf("get_updater_info").length).toBeGreaterThanOrEqual(2);
  return app;
}

const banner = (page: Page) => page.getByTestId("update-banner");
const mainButton = (page: Page) => banner(page).getByRole("button").first();
const countdown = (page: Page) => page.getByRole("timer");
const offers = (app: App, version: string) =>
  app.native.logLines().filter((line) => line.startsWith(`info [Updater] Offering v${version} `));
const snoozeRecord = (page: Page) => page.evaluate(() => localStorage.getItem("velk-update-snooze"));
const launches = (app: App) => app.native.callsOf("launch_installer").map(({ args }) => args);

async function expectBanner(page: Page, label: string, lines: string[]): Promise<Locator> {
  const pill = banner(page);
  await expect.poll(() => pill.getAttribute("aria-label")).toBe(label);
  for (const line of lines) await pill.getByText(line, { exact: true }).waitFor();
  return pill;
}

describe("an announced update", () => {
  it("is offered from the handshake, put off for a day when dismissed, and then only a newer version is offered", async () => {
    e2e.server.hooks.setUpdateAnnouncement(announcement("3.3.0"));
    const app = await openSignedIn();
    const { page } = app;
    await expectBanner(page, "VELK v3.3.0 available — activate to download", ["Update", "v3.3.0 · 1.0 MB"]);
    expect(await hintOf(mainButton(page))).toBe("Update VELK v3.3.0");

    const dismiss = banner(page).getByRole("button", { name: "Dismiss update" });
    expect(await hintOf(dismiss)).toBe("Remind me later (24h)");
    await dismiss.focus();
    await page.keyboard.press("Enter");
    await banner(page).waitFor({ state: "detached" });
    const record = JSON.parse((await snoozeRecord(page)) ?? "null");
    expect(record.version).toBe("3.3.0");
    expect(record.until - Date.now()).toBeGreaterThan(86_400_000 - 60_000);

    // A new page load hears of 3.3.0 in its handshake and again in a push: neither offers it.
    await page.reload();
    await page.getByRole("button", { name: "Add Record" }).waitFor();
    await expect.poll(() => app.native.callsOf("get_updater_info").length).toBeGreaterThanOrEqual(4);
    e2e.server.hooks.announceUpdate(announcement("3.3.0"));
    e2e.server.hooks.announceUpdate(announcement("3.3.1"));
    await expectBanner(page, "VELK v3.3.1 available — activate to download", ["v3.3.1 · 1.0 MB"]);
    expect(offers(app, "3.3.0")).toHaveLength(1);
    expect(offers(app, "3.3.1")).toHaveLength(1);
    expect(app.native.callsOf("download_update")).toEqual([]);
  });

  it("is ignored when it is for another platform, not newer, or names an unsafe file", async () => {
    const app = await openSignedIn();
    const { hooks } = e2e.server;
    hooks.announceUpdate(announcement("3.3.0", "VELK-3.3.0.dmg", "win32"));
    hooks.announceUpdate(announcement("3.2.8"));
    hooks.announceUpdate(announcement("3.3.0", `${"a".repeat(125)}.dmg`));
    hooks.announceUpdate(announcement("3.3.0", ".VELK.dmg"));
    hooks.announceUpdate(announcement("3.4.0"));
    await expectBanner(app.page, "VELK v3.4.0 available — activate to download", []);
    expect(
      app.native.logLines().filter((line) => line === "warn [Updater] Ignoring malformed update announcement"),
    ).toHaveLength(2);
    expect(app.native.logLines().filter((line) => line.startsWith("info [Updater] Offering"))).toEqual([
      "info [Updater] Offering v3.4.0 (VELK-3.4.0.dmg) — awaiting user action",
    ]);
  });
  it("leaves every row's actions on a full page of payments uncovered", async () => {
    const seeder = await TestClient.connectAuthed(e2e.server.wsUrl);
    try {
      await seeder.call("login", { pin: ADMIN.pin });
      for (let n = 1; n <= 30; n += 1) {
        await seeder.call("create_bank_payment", { request: { year: YEAR, paymentType: "CASH", favoredTo: `Party ${n}` } });
      }
    } finally {
      seeder.close();
    }
    const app = await openSignedIn();
    const { page } = app;
    e2e.server.hooks.announceUpdate(announcement("3.3.0"));
    await expectBanner(page, "VELK v3.3.0 available — activate to download", []);
    // The page refits its rows to the room left; then each row's menu button is what a click at its centre meets.
    const actions = page.locator("tbody tr[data-row-id]").getByRole("button", { name: "Row actions" });
    await expect
      .poll(async () => {
        const hidden: number[] = [];
        const count = await actions.count();
        for (let n = 0; n < count; n += 1) {
          const reachable = await actions.nth(n).evaluate((button) => {
            const box = button.getBoundingClientRect();
            const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
            return hit !== null && button.contains(hit);
          });
          if (!reachable) hidden.push(n);
        }
        return count > 0 ? hidden : null;
      })
      .toEqual([]);
    e2e.server.store.data.records[PAYMENTS_PAGE.entityType] = [];
  });
});

describe("downloading and installing", () => {
  it("shows the download's progress, offers a retry after a failure, and installs the disk image with its instructions", async () => {
    const app = await openSignedIn();
    const { page, native } = app;
    e2e.server.hooks.announceUpdate(announcement("3.3.0"));
    await expectBanner(page, "VELK v3.3.0 available — activate to download", []);

    await mainButton(page).click();
    const first = await native.nextDownload();
    expect(first.args).toMatchObject({
      fileName: "VELK-3.3.0.dmg",
      downloadUrl: `${e2e.server.url}/downloads/VELK-3.3.0.dmg`,
      expectedSha256: SHA,
      expectedSize: MIB,
    });
    await toastShown(page, { title: "Downloading VELK v3.3.0", description: "1.0 MB — you can keep working." });
    await expectBanner(page, "Downloading VELK v3.3.0, 0%", ["Downloading", "0% of 1.0 MB"]);
    expect(await mainButton(page).getAttribute("aria-disabled")).toBe("true");
    expect(await hintOf(mainButton(page))).toBe("Downloading v3.3.0… 0%");
    expect(await banner(page).getByRole("button", { name: "Dismiss update" }).count()).toBe(0);

    await first.progress(MIB / 2, MIB, "VELK-9.9.9.dmg");
    await first.progress(MIB / 4, MIB);
    await expectBanner(page, "Downloading VELK v3.3.0, 25%", ["25% of 1.0 MB"]);
    first.fail("Download failed (HTTP 503 Service Unavailable)");
    await expectBanner(page, "Update download failed: Download failed (HTTP 503 Service Unavailable)", [
      "Retry",
      "Download failed (HTTP 503 Service Unavailable)",
    ]);

    await mainButton(page).click();
    const second = await native.nextDownload();
    await expectBanner(page, "Downloading VELK v3.3.0, 0%", []);
    await second.progress(3 * (MIB / 4), MIB);
    await expectBanner(page, "Downloading VELK v3.3.0, 75%", []);
    second.succeed(`${UPDATES_DIR}/VELK-3.3.0.dmg`);
    await expectBanner(page, "VELK v3.3.0 ready to install", ["Install", "v3.3.0 ready"]);
    await toastShown(page, { title: "VELK v3.3.0 downloaded", description: "One click to install." });
    await expect
      .poll(() => native.notifications())
      .toEqual([{ title: "VELK update ready", body: "Version 3.3.0 downloaded — open VELK to install." }]);

    await mainButton(page).focus();
    await page.keyboard.press("Enter");
    const instructions = page.getByRole("dialog", { name: "Install VELK v3.3.0 on macOS" });
    await instructions.getByText("The disk image is already open in Finder — three quick steps:").waitFor();
    await toastShown(page, { title: "Disk image opened", description: "Drag VELK into Applications, then reopen it." });
    await instructions.getByRole("button", { name: "Reopen disk image" }).click();
    await instructions.waitFor({ state: "detached" });
    // The keyboard focus is back on the pill, where the dialog came from.
    expect(await mainButton(page).evaluate((button) => button === document.activeElement)).toBe(true);
    const launched = { installerPath: `${UPDATES_DIR}/VELK-3.3.0.dmg`, client_id: expect.any(String) };
    await expect.poll(() => launches(app)).toEqual([launched, launched]);
    expect(await page.getByRole("button", { name: "Add Record" }).isVisible()).toBe(true);
  });

  it("drops the result of a download whose update was replaced meanwhile", async () => {
    const app = await openSignedIn({ silent: true });
    const { page, native } = app;
    e2e.server.hooks.announceUpdate(announcement("3.3.0"));
    const older = await native.nextDownload();
    e2e.server.hooks.announceUpdate(announcement("3.3.1"));
    const newer = await native.nextDownload();
    expect(newer.args.fileName).toBe("VELK-3.3.1.dmg");
    await older.progress(MIB, MIB);
    older.succeed(`${UPDATES_DIR}/VELK-3.3.0.dmg`);
    await newer.progress(MIB / 2, MIB);
    await expectBanner(page, "Downloading VELK v3.3.1, 50%", []);
    newer.succeed(`${UPDATES_DIR}/VELK-3.3.1.dmg`);
    await expectBanner(page, "VELK v3.3.1 ready to install", []);
  });
});

describe("silent updates", () => {
  it("download at once, count down after 15 idle minutes, postpone, and install when the minute is up", async () => {
    const app = await openSignedIn({ silent: true, fakeClock: true });
    const { page, native } = app;
    e2e.server.hooks.announceUpdate(announcement("3.3.0"));
    const download = await native.nextDownload();
    expect(offers(app, "3.3.0")).toEqual([]);
    download.succeed(`${UPDATES_DIR}/VELK-3.3.0.dmg`);
    await toastShown(page, {
      title: "VELK v3.3.0 downloaded",
      description: "It will restart after 15 minutes without activity.",
    });
    await expect
      .poll(() => native.notifications())
      .toEqual([{ title: "VELK update ready", body: "Version 3.3.0 will install after 15 minutes without activity." }]);

    // From here the page's time moves only when the test moves it; the pointer's move is the last activity.
    await page.clock.pauseAt(Date.now() + 60_000);
    await page.mouse.move(300, 300);
    await page.clock.runFor(IDLE_MS - 1000);
    expect(await countdown(page).count()).toBe(0);
    await page.clock.runFor(1000);
    await expect
      .poll(() => countdown(page).getAttribute("aria-label"))
      .toBe("VELK update ready. Restarting in 01:00 without interaction.");
    await countdown(page).getByText("Interact anywhere to cancel; idle for 15 minutes to try again.").waitFor();
    await page.clock.runFor(25_000);
    await countdown(page).getByText("00:35", { exact: true }).waitFor();

    // Typing cancels it; 15 more idle minutes bring it back.
    await page.keyboard.press("Shift");
    await countdown(page).waitFor({ state: "detached" });
    await page.clock.runFor(IDLE_MS);
    await countdown(page).getByText("01:00", { exact: true }).waitFor();

    // Postponed: hidden for 10 minutes, then at 01:00 at once.
    await countdown(page).getByRole("button", { name: "Postpone 10m" }).click();
    await countdown(page).waitFor({ state: "detached" });
    await page.clock.runFor(10 * 60_000 - 1000);
    expect(await countdown(page).count()).toBe(0);
    await page.clock.runFor(1000);
    await countdown(page).getByText("01:00", { exact: true }).waitFor();
    expect(launches(app)).toEqual([]);

    const infoReadsBefore = native.callsOf("get_updater_info").length;
    await page.clock.runFor(60_000);
    await expect
      .poll(() => launches(app))
      .toEqual([{ installerPath: `${UPDATES_DIR}/VELK-3.3.0.dmg`, client_id: expect.any(String) }]);
    expect(native.callsOf("get_updater_info").length).toBe(infoReadsBefore + 1);
    await expect
      .poll(() => native.notifications().at(-1))
      .toEqual({ title: "VELK updating", body: "Installing v3.3.0 — the app will restart shortly." });
  });

  it("ask before the restart loses a row's typed text, and wait while the user stays", async () => {
    const app = await openSignedIn({ silent: true, fakeClock: true });
    const { page, native } = app;
    e2e.server.hooks.announceUpdate(announcement("3.3.0"));
    (await native.nextDownload()).succeed(`${UPDATES_DIR}/VELK-3.3.0.dmg`);
    await expectBanner(page, "VELK v3.3.0 ready to install", []);
    await page.getByRole("button", { name: "Add Record" }).click();
    await field(addRow(page), "ref").fill("Half typed");

    await page.clock.pauseAt(Date.now() + 60_000);
    await page.clock.runFor(IDLE_MS + 60_000);
    const question = page.getByRole("alertdialog").filter({ hasText: "Unsaved Changes" });
    await question.waitFor();
    await page.clock.runFor(5000);
    expect(launches(app)).toEqual([]);
    await question.getByRole("button", { name: "Stay" }).click();
    await question.waitFor({ state: "detached" });
    expect(await field(addRow(page), "ref").inputValue()).toBe("Half typed");
    expect(await countdown(page).count()).toBe(0);
    expect(launches(app)).toEqual([]);
  });

  it("are not installed once switched off meanwhile", async () => {
    const app = await openSignedIn({ silent: true, fakeClock: true });
    const { page, native } = app;
    e2e.server.hooks.announceUpdate(announcement("3.3.0"));
    (await native.nextDownload()).succeed(`${UPDATES_DIR}/VELK-3.3.0.dmg`);
    await expectBanner(page, "VELK v3.3.0 ready to install", []);
    native.config.silent_update = false;

    await page.clock.pauseAt(Date.now() + 60_000);
    await page.mouse.move(300, 300);
    await page.clock.runFor(IDLE_MS);
    await countdown(page).getByRole("button", { name: "Restart now" }).click();
    const text = "Silent updates were disabled — install manually instead.";
    await expectBanner(page, `Update download failed: ${text}`, [text]);
    await page.clock.resume();
    await toastShown(page, text);
    expect(await countdown(page).count()).toBe(0);
    expect(launches(app)).toEqual([]);
  });
});

describe("the settings card", () => {
  async function openSettings(): Promise<App> {
    const app = await openSignedIn();
    await app.page.getByRole("link", { name: "Settings" }).click();
    await app.page.waitForURL((url) => url.pathname === "/admin/settings");
    await card(app.page).getByText("Currently on v3.2.8.", { exact: false }).waitFor();
    return app;
  }
  const card = (page: Page) => page.getByTestId("application-updates-card");
  const checkButton = (page: Page) => card(page).getByRole("button", { name: "Check for updates" });

  it("checks on request, clears a put-off version, and reports a failed check", async () => {
    const app = await openSettings();
    const { page } = app;
    await checkButton(page).click();
    await toastShown(page, { title: "You're up to date", description: "VELK v3.2.8 is the latest." });

    e2e.server.hooks.setUpdateAnnouncement(announcement("3.3.1"));
    await checkButton(page).click();
    await toastShown(page, { title: "VELK v3.3.1 is available", description: "Click Update to download it." });
    await card(page).getByText("VELK v3.3.1 is available (1.0 MB).").waitFor();
    await card(page).getByRole("button", { name: "Later" }).click();
    await expect.poll(() => snoozeRecord(page)).toContain('"version":"3.3.1"');
    expect(await banner(page).count()).toBe(0);

    await checkButton(page).click();
    await card(page).getByText("VELK v3.3.1 is available (1.0 MB).").waitFor();
    expect(await snoozeRecord(page)).toBeNull();
    await card(page).getByRole("button", { name: "Update", exact: true }).click();
    const download = await app.native.nextDownload();
    await download.progress(MIB / 5, MIB);
    await card(page).getByText("Downloading v3.3.1 (1.0 MB) — 20%. You can keep working.").waitFor();
    download.succeed(`${UPDATES_DIR}/VELK-3.3.1.dmg`);
    await card(page).getByText("v3.3.1 downloaded and verified.").waitFor();

    e2e.server.hooks.failCommands("Update service unavailable", { commands: ["get_update_info"], times: 1 });
    await checkButton(page).click();
    await toastShown(page, "Update check failed: Update service unavailable");
    expect(await checkButton(page).isEnabled()).toBe(true);
  });

  it("switches silent updates on and off from the keyboard, keeping the other settings", async () => {
    const app = await openSettings();
    const { page, native } = app;
    const before = { ...native.config };
    const silentSwitch = card(page).getByRole("switch", { name: "Silent auto-updates" });
    expect(await silentSwitch.getAttribute("aria-checked")).toBe("false");

    await silentSwitch.focus();
    await page.keyboard.press("Space");
    await toastShown(page, {
      title: "Silent auto-updates enabled",
      description: "Announced updates now install with no clicks and restart the app. Applies fully after the next start.",
    });
    expect(await silentSwitch.getAttribute("aria-checked")).toBe("true");
    expect(native.config).toEqual({ ...before, silent_update: true });
    expect(native.callsOf("save_app_config").at(-1)?.args).toMatchObject({
      serverUrl: before.server_url,
      dbPath: null,
      attachmentsPath: null,
      logsDir: null,
      silentUpdate: true,
    });

    native.failures.set("save_app_config", "config.json is read-only");
    await page.keyboard.press("Space");
    await toastShown(page, "config.json is read-only");
    expect(await silentSwitch.getAttribute("aria-checked")).toBe("true");
    native.failures.delete("save_app_config");
    await page.keyboard.press("Space");
    await toastShown(page, {
      title: "Silent auto-updates disabled",
      description: "Updates will again require a manual Update → Install click.",
    });
    expect(native.config.silent_update).toBe(false);
  });
});
