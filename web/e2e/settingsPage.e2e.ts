// The settings page in Chromium against the stand-in server: the cards in
// their order, the general settings (refused days, the date format kept until
// saved, a leave question for unsaved values), the display density applied at
// once and kept across reloads, the backup settings whose secrets are sent
// only when typed and never come back, a connection test and a run whose
// progress and log lines show live, and the accounting-package and updates
// cards working in their places.

import type { Locator, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { hostKeyOf } from "../../test-server/src/commands/backupSettings.ts";
import { TestClient } from "../../test-server/src/index.ts";
import { startE2E, type App, type E2E } from "./harness.ts";
import { ADMIN } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const PASSWORD = "correct-horse-battery";
const PASSPHRASE = "very-secret-passphrase";
const CARD_TITLES = [
  "Sales Cash Date Validation",
  "Scheduled Backup",
  "View Density",
  "Global Date Format",
  "Tally ERP 9 posting",
  "Application Updates",
];

interface SettingsWindow {
  app: App;
  page: Page;
  /** Commands the page sent, and every frame it received, as text. */
  commands(name: string): Record<string, unknown>[];
  received: string[];
}

let e2e: E2E;
let seeder: TestClient;
const apps: App[] = [];

beforeAll(async () => {
  e2e = await startE2E({ backupStepMs: 150 });
  await e2e.server.hooks.createUser(ADMIN);
  seeder = await TestClient.connectAuthed(e2e.server.wsUrl);
  await seeder.call("login", { pin: ADMIN.pin });
});
afterAll(async () => {
  seeder?.close();
  await e2e?.close();
});
beforeEach(() => {
  e2e.server.hooks.clearReplyRules();
  e2e.server.hooks.backup.failConnection(null);
  e2e.server.hooks.backup.hold(false);
});
afterEach(async () => {
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

/**
 * A window signed in as `user` (the administrator unless told) and showing the
 * settings page; `ready` is what shows once it has read what it needs (the
 * days field unless told).
 */
async function openSettings({
  user = ADMIN,
  ready = (page: Page) => page.getByLabel("Maximum Days Difference"),
}: { user?: { pin: string }; ready?: (page: Page) => Locator } = {}): Promise<SettingsWindow> {
  const app = await e2e.newApp();
  apps.push(app);
  const sent: { command: string; params: Record<string, unknown> }[] = [];
  const received: string[] = [];
  app.page.on("websocket", (socket) => {
    socket.on("framesent", ({ payload }) => {
      try {
        const frame = JSON.parse(String(payload));
        if (typeof frame.command === "string") sent.push({ command: frame.command, params: frame.params ?? {} });
      } catch {
        // not a command frame
      }
    });
    socket.on("framereceived", ({ payload }) => received.push(String(payload)));
  });
  app.native.connectTo(e2e.server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent("/admin/settings")}`);
  await app.page.getByLabel("4-Digit PIN").fill(user.pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
  await app.page.waitForURL((url) => url.pathname === "/admin/settings");
  await ready(app.page).first().waitFor();
  return {
    app,
    page: app.page,
    received,
    commands: (name) => sent.filter((entry) => entry.command === name).map((entry) => entry.params),
  };
}

async function reload(page: Page): Promise<void> {
  await page.reload({ waitUntil: "domcontentloaded" });
  await page.getByLabel("Maximum Days Difference").waitFor();
}

const input = (page: Page, label: string) => page.getByLabel(label, { exact: true });
const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });
const logBox = (page: Page) => page.getByRole("log", { name: "Backup log" });
const statusBox = (page: Page) => page.getByTestId("backup-status");

describe("general settings", () => {
  it("shows the cards in order, refuses days out of range, and saves the days with the chosen date format", async () => {
    const { page, commands } = await openSettings();
    const tops: number[] = [];
    for (const title of CARD_TITLES) tops.push((await page.getByText(title, { exact: true }).first().boundingBox())!.y);
    expect(tops).toEqual([...tops].sort((a, b) => a - b));
    expect(await input(page, "Maximum Days Difference").inputValue()).toBe("5");

    for (const days of ["0", "366"]) {
      await input(page, "Maximum Days Difference").fill(days);
      expect(await input(page, "Maximum Days Difference").getAttribute("aria-invalid")).toBe("true");
      await button(page, "Save Settings").click();
      await toastShown(page, "Please enter a value between 1 and 365");
    }
    expect(commands("save_app_setting")).toEqual([]);

    await input(page, "Maximum Days Difference").fill("3.5");
    await input(page, "Date Format").selectOption("yyyy-MM-dd");
    await toastShown(page, "Date format updated to yyyy-MM-dd");
    expect(commands("save_app_setting")).toEqual([]);
    // Enter in the field saves what it shows.
    await input(page, "Maximum Days Difference").press("Enter");
    await toastShown(page, "Settings saved successfully");
    expect(e2e.server.store.data.appSettings).toMatchObject({ maxSalesCashDateDays: "3", dateFormat: "yyyy-MM-dd" });

    await reload(page);
    expect(await input(page, "Maximum Days Difference").inputValue()).toBe("3");
    expect(await input(page, "Date Format").inputValue()).toBe("yyyy-MM-dd");
  });

  it("a save in a second window stores only what was changed there, keeping what the first window saved", async () => {
    Object.assign(e2e.server.store.data.appSettings, { maxSalesCashDateDays: "5", dateFormat: "dd/MM/yy" });
    const first = await openSettings();
    const second = await openSettings();
    await input(first.page, "Maximum Days Difference").fill("33");
    await button(first.page, "Save Settings").click();
    await toastShown(first.page, "Settings saved successfully");

    // The second window still shows the days it read; Enter there without typing stores nothing.
    await input(second.page, "Maximum Days Difference").press("Enter");
    await toastShown(second.page, "Settings saved successfully");
    await input(second.page, "Date Format").selectOption("yyyy/MM/dd");
    await button(second.page, "Save Settings").click();
    await expect.poll(() => e2e.server.store.data.appSettings.dateFormat).toBe("yyyy/MM/dd");
    expect(e2e.server.store.data.appSettings.maxSalesCashDateDays).toBe("33");
    // The browser reports a frame it sent a moment after the server, in this process, has run it.
    await expect.poll(() => second.commands("save_app_setting").map((params) => params.key)).toEqual(["dateFormat"]);
  });

  it("asks before leaving with a chosen date format unsaved, and discarding stores nothing", async () => {
    e2e.server.store.data.appSettings.dateFormat = "dd/MM/yy";
    const { page, commands } = await openSettings();
    await input(page, "Date Format").selectOption("dd-MM-yyyy");
    await page.getByRole("link", { name: "Bank Payments" }).click();
    const question = page.getByRole("alertdialog", { name: "Unsaved Changes" });
    await question.waitFor();
    await question.getByRole("button", { name: "Discard" }).click();
    await page.waitForURL((url) => url.pathname === "/bank-payments");
    expect(commands("save_app_setting")).toEqual([]);
    expect(e2e.server.store.data.appSettings.dateFormat).toBe("dd/MM/yy");
  });
});

describe("settings as the server holds them", () => {
  const CLERK = { name: "Clerk One", pin: "2718", role: "USER" as const };
  /** The note in place of a card's form whose read failed, starting with `what`. */
  const readFailure = (page: Page, what: string) => page.getByRole("alert").filter({ hasText: `${what} could not be read: ` });

  it("offers nothing to save before the settings were read, reads them on Retry, and keeps what is typed while a save runs", async () => {
    Object.assign(e2e.server.store.data.appSettings, { maxSalesCashDateDays: "12", dateFormat: "yyyy-MM-dd" });
    await seeder.call("save_backup_settings", {
      request: { enabled: false, schedule: "15 5 * * *", retentionLocalDays: 9, retentionSftpDays: 45 },
    });
    const failing = e2e.server.hooks.failCommands("Server busy", { commands: ["get_app_setting", "get_backup_settings"] });
    const { page, commands } = await openSettings({ ready: (page) => readFailure(page, "The settings") });
    // Neither the defaults nor anything else as if stored, and nothing that could send them.
    // One note in each card of the general settings.
    expect(await readFailure(page, "The settings").filter({ hasText: "Server busy" }).count()).toBe(2);
    await readFailure(page, "The backup settings").getByText("Server busy").waitFor();
    for (const label of ["Maximum Days Difference", "Date Format", "Backup time (HH:MM)", "Host share retention (days)"]) {
      expect(await input(page, label).count(), label).toBe(0);
    }
    for (const name of ["Save Settings", "Save Backup Settings", "Back Up Now", "Test SFTP"]) {
      expect(await button(page, name).count(), name).toBe(0);
    }

    failing();
    await readFailure(page, "The backup settings").getByRole("button", { name: "Retry" }).click();
    expect(await input(page, "Backup time (HH:MM)").inputValue()).toBe("05:15");
    expect(await input(page, "Host share retention (days)").inputValue()).toBe("9");
    expect(await input(page, "SFTP retention (days)").inputValue()).toBe("45");
    // Reading the general settings again keeps what is typed in the other cards.
    await input(page, "Host share retention (days)").fill("10");
    await readFailure(page, "The settings").first().getByRole("button", { name: "Retry" }).click();
    expect(await input(page, "Maximum Days Difference").inputValue()).toBe("12");
    expect(await input(page, "Date Format").inputValue()).toBe("yyyy-MM-dd");
    expect(await readFailure(page, "").count()).toBe(0);
    expect(await input(page, "Host share retention (days)").inputValue()).toBe("10");

    // Another administrator's save shows in the fields left alone; the typed one stays.
    await seeder.call("save_backup_settings", { request: { retentionLocalDays: 7, retentionSftpDays: 60 } });
    await expect.poll(() => input(page, "SFTP retention (days)").inputValue()).toBe("60");
    expect(await input(page, "Host share retention (days)").inputValue()).toBe("10");

    // A save writes what was changed over what is stored.
    await button(page, "Save Backup Settings").click();
    await toastShown(page, "Backup settings saved successfully");
    expect(await seeder.call("get_backup_settings")).toMatchObject({
      schedule: "15 5 * * *",
      retentionLocalDays: 10,
      retentionSftpDays: 60,
    });

    // A date format chosen while the days are being saved stays, unsaved, and leaving asks about it.
    const reply = e2e.server.hooks.holdReplies({ commands: ["save_app_setting"], times: 1 });
    await input(page, "Maximum Days Difference").fill("20");
    await button(page, "Save Settings").click();
    await expect.poll(() => commands("save_app_setting").length).toBe(1);
    await input(page, "Date Format").selectOption("dd-MM-yyyy");
    reply();
    await toastShown(page, "Settings saved successfully");
    expect(await input(page, "Date Format").inputValue()).toBe("dd-MM-yyyy");
    expect(await input(page, "Maximum Days Difference").inputValue()).toBe("20");
    expect(e2e.server.store.data.appSettings).toMatchObject({ maxSalesCashDateDays: "20", dateFormat: "yyyy-MM-dd" });
    await page.getByRole("link", { name: "Bank Payments" }).click();
    const question = page.getByRole("alertdialog", { name: "Unsaved Changes" });
    await question.getByRole("button", { name: "Discard" }).click();
    await page.waitForURL((url) => url.pathname === "/bank-payments");
    expect(commands("save_app_setting").map((params) => params.key)).toEqual(["maxSalesCashDateDays"]);
    expect(e2e.server.store.data.appSettings.dateFormat).toBe("yyyy-MM-dd");

    // A clerk may not read the backup settings: the card says so and offers nothing to send.
    await e2e.server.hooks.createUser(CLERK);
    const clerk = await openSettings({ user: CLERK, ready: (page) => readFailure(page, "The backup settings") });
    await readFailure(clerk.page, "The backup settings").getByText("Only an administrator may do this").waitFor();
    expect(await input(clerk.page, "Backup time (HH:MM)").count()).toBe(0);
    expect(await button(clerk.page, "Save Backup Settings").count()).toBe(0);
    expect(clerk.commands("save_backup_settings")).toEqual([]);
  });
});

describe("view density", () => {
  it("applies a density at once from the keyboard and keeps it across reloads", async () => {
    const { page } = await openSettings();
    const zoom = () => page.evaluate(() => document.documentElement.style.getPropertyValue("zoom"));
    expect(await button(page, "Normal").getAttribute("aria-pressed")).toBe("true");
    expect(await zoom()).toBe("");

    await button(page, "Comfortable").focus();
    await page.keyboard.press("Enter");
    await toastShown(page, "View set to Comfortable");
    expect(await zoom()).toBe("1.125");
    await page.getByText("Larger text, padding and rows — easier to read. Applies immediately").waitFor();

    await reload(page);
    expect(await zoom()).toBe("1.125");
    expect(await button(page, "Comfortable").getAttribute("aria-pressed")).toBe("true");

    await button(page, "Compact").click();
    expect(await zoom()).toBe("0.875");
    await reload(page);
    expect(await zoom()).toBe("0.875");
    await button(page, "Normal").click();
    expect(await zoom()).toBe("");
    expect(await page.evaluate(() => localStorage.getItem("viewDensity"))).toBe("normal");
  });
});

describe("scheduled backup", () => {
  async function fillConnection(page: Page, port = "2222") {
    await input(page, "Upload copies to SFTP server").selectOption("enabled");
    await input(page, "SFTP Host").fill("backup.example.net");
    await input(page, "Port").fill(port);
    await input(page, "SFTP Username").fill("velk");
  }

  it("saves the settings with secrets sent only when typed, and never shows them back", async () => {
    const { app, page, commands, received } = await openSettings();
    await fillConnection(page);
    await input(page, "Backup time (HH:MM)").fill("24:00");
    expect(await input(page, "Backup time (HH:MM)").getAttribute("aria-invalid")).toBe("true");
    await input(page, "SFTP Password").fill(PASSWORD);
    await button(page, "Save Backup Settings").click();
    await toastShown(page, "Enter the backup time as HH:MM (00:00 to 23:59)");
    expect(commands("save_backup_settings")).toEqual([]);

    await input(page, "Backup time (HH:MM)").fill("02:30");
    await input(page, "Authentication").selectOption("key");
    await input(page, "Key Passphrase").fill(PASSPHRASE);
    await input(page, "Authentication").selectOption("password");
    await button(page, "Save Backup Settings").click();
    await toastShown(page, "Backup settings saved successfully");
    expect(commands("save_backup_settings").at(-1)?.request).toMatchObject({
      enabled: true,
      schedule: "30 2 * * *",
      sftpHost: "backup.example.net",
      sftpPort: 2222,
      password: PASSWORD,
      keyPassphrase: PASSPHRASE,
    });
    expect(await input(page, "SFTP Password").inputValue()).toBe("");
    expect(await input(page, "SFTP Password").getAttribute("placeholder")).toBe("•••••• (saved — enter new to replace)");
    await page.getByText("The host key is not verified yet.").waitFor();

    await reload(page);
    expect(await input(page, "SFTP Host").inputValue()).toBe("backup.example.net");
    expect(await input(page, "Backup time (HH:MM)").inputValue()).toBe("02:30");
    expect(await input(page, "SFTP Password").getAttribute("placeholder")).toBe("•••••• (saved — enter new to replace)");
    // A save without typing the secrets again keeps them stored.
    await input(page, "SFTP Username").fill("velk2");
    await button(page, "Save Backup Settings").click();
    await toastShown(page, "Backup settings saved successfully");
    const last = commands("save_backup_settings").at(-1)?.request as Record<string, unknown>;
    expect(Object.keys(last)).not.toContain("password");
    expect(await seeder.call("get_backup_settings")).toMatchObject({
      sftpUser: "velk2",
      hasPassword: true,
      hasKeyPassphrase: true,
    });

    const seen = [...received, ...app.native.logLines(), await page.content()].join("\n");
    expect(seen).not.toContain(PASSWORD);
    expect(seen).not.toContain(PASSPHRASE);
  });

  it("tests the connection and runs a backup, showing progress and log lines as they come", async () => {
    const { page } = await openSettings();
    await fillConnection(page, "2200");
    await button(page, "Test SFTP").click();
    await toastShown(page, "Enter the SFTP password before testing");

    await input(page, "SFTP Password").fill(PASSWORD);
    await button(page, "Test SFTP").click();
    await toastShown(page, "Testing SFTP connection — watch the log below");
    await logBox(page).getByText("[test] Host key pinned").waitFor();
    await expect.poll(() => input(page, "Host Key Fingerprint").inputValue()).toMatch(/^SHA256:/);
    expect(await input(page, "SFTP Password").inputValue()).toBe("");
    await statusBox(page).getByText("test-ok").waitFor();

    // The run waits at its first step while the page is looked at, however slow the machine.
    e2e.server.hooks.backup.hold(true);
    await button(page, "Back Up Now").click();
    await toastShown(page, "Backup started — progress appears below");
    await statusBox(page)
      .getByText(/^Running — /)
      .waitFor();
    expect(await button(page, "Back Up Now").isDisabled()).toBe(true);
    expect(await button(page, "Test SFTP").isDisabled()).toBe(true);
    expect(await button(page, "Save Backup Settings").isDisabled()).toBe(false);
    e2e.server.hooks.backup.hold(false);
    await statusBox(page)
      .getByText(/^Transferred .+ \/ 48\.0 MB/)
      .waitFor();
    await statusBox(page)
      .getByText(/^Uploaded: ~\/backups\/velk-backup-/)
      .waitFor();
    await statusBox(page)
      .getByText(/^Host share: copied — velk-backup-/)
      .waitFor();
    // The file's name shows a moment before the run's last log line and its end arrive.
    await statusBox(page).getByText("ok", { exact: true }).waitFor();
    expect(await button(page, "Back Up Now").isEnabled()).toBe(true);

    // Newest first.
    const lines = await logBox(page).locator("div").allTextContents();
    expect(lines[0]).toContain("[done] Uploaded ~/backups/velk-backup-");
    expect(lines.at(-1)).toContain("[test] Connecting to backup.example.net:2200 as velk");

    await button(page, "Clear").click();
    await logBox(page).getByText("No backup activity yet.").waitFor();
    expect(await button(page, "Clear").isDisabled()).toBe(true);
  });

  it("shows each tested host's pinned key and empties the typed password after every successful test, and after a run to a new host", async () => {
    // The page opens on b.example, tests a.example, then b.example again.
    await seeder.call("save_backup_settings", { request: { sftpHost: "b.example", sftpPort: 22 } });
    const { page, commands } = await openSettings();
    await fillConnection(page, "22");
    const fingerprint = input(page, "Host Key Fingerprint");
    for (const [host, password] of [
      ["a.example", PASSWORD],
      ["b.example", `${PASSWORD}-2`],
    ]) {
      await input(page, "SFTP Host").fill(host);
      await input(page, "SFTP Password").fill(password);
      await button(page, "Test SFTP").click();
      await expect.poll(() => fingerprint.inputValue()).toBe(hostKeyOf(`${host}:22`));
      expect(await input(page, "SFTP Password").inputValue()).toBe("");
      await statusBox(page).getByText("test-ok").waitFor();
    }
    expect(commands("test_backup_connection").map(({ request }) => (request as { sftpHost: string }).sftpHost)).toEqual([
      "a.example",
      "b.example",
    ]);
    expect(await seeder.call("get_backup_settings")).toMatchObject({ hostKeyEndpoint: "b.example:22" });

    // A run to another host stores it, and the server drops the pinned key.
    await input(page, "SFTP Host").fill("c.example");
    await input(page, "SFTP Password").fill(PASSWORD);
    await button(page, "Back Up Now").click();
    await toastShown(page, "Backup started — progress appears below");
    await expect.poll(() => fingerprint.inputValue()).toBe("");
    expect(await input(page, "SFTP Password").inputValue()).toBe("");
    await page.getByText("The host key is not verified yet.").waitFor();
    await statusBox(page).getByText("Error: The SFTP host key is not verified yet; run Test SFTP first").waitFor();
  });

  it("a save or run in a second window keeps the settings the first window saved meanwhile", async () => {
    await seeder.call("save_backup_settings", {
      request: { enabled: false, schedule: "0 3 * * *", sftpHost: "old.example.net", sftpUser: "velk", retentionLocalDays: 3 },
    });
    const first = await openSettings();
    const second = await openSettings();
    await input(first.page, "Backup time (HH:MM)").fill("01:15");
    await input(first.page, "SFTP Host").fill("new.example.net");
    await button(first.page, "Save Backup Settings").click();
    await toastShown(first.page, "Backup settings saved successfully");

    // The second window changes only the local retention, then starts a run without typing anything.
    await input(second.page, "Host share retention (days)").fill("9");
    await button(second.page, "Save Backup Settings").click();
    await toastShown(second.page, "Backup settings saved successfully");
    await button(second.page, "Back Up Now").click();
    await toastShown(second.page, "Backup started — progress appears below");
    expect(await seeder.call("get_backup_settings")).toMatchObject({
      schedule: "15 1 * * *",
      sftpHost: "new.example.net",
      retentionLocalDays: 9,
    });
    await statusBox(second.page).getByText("ok", { exact: true }).waitFor();
  });

  it("catches up with a run that ended while the connection was down", async () => {
    await seeder.call("save_backup_settings", { request: { enabled: false } });
    await seeder.call("clear_backup_logs");
    const { page } = await openSettings();
    // Slow steps, so that a busy machine still shows the run going before it is made to end.
    e2e.server.hooks.backup.setStepMs(2000);
    await button(page, "Back Up Now").click();
    await statusBox(page)
      .getByText(/^Running — /)
      .waitFor();
    // The run ends (its last progress and log lines pushed to nobody) before the window reconnects.
    e2e.server.hooks.backup.setStepMs(0);
    e2e.server.hooks.closeConnections();
    try {
      await statusBox(page).getByText("Status", { exact: true }).waitFor();
      await statusBox(page).getByText("ok", { exact: true }).waitFor();
      await logBox(page).getByText("[done] SFTP upload is disabled; local copy only").waitFor();
      expect(await button(page, "Back Up Now").isEnabled()).toBe(true);
      expect(await button(page, "Test SFTP").isEnabled()).toBe(true);
    } finally {
      e2e.server.hooks.backup.setStepMs(150);
      seeder.close();
      seeder = await TestClient.connectAuthed(e2e.server.wsUrl);
      await seeder.call("login", { pin: ADMIN.pin });
    }
  });

  it("shows long and control-character texts of the server as text, cut, within the card", async () => {
    const { page } = await openSettings();
    const long = `<img src=x>${"X".repeat(5000)}`;
    e2e.server.hooks.push("BACKUP_PROGRESS", { running: true, phase: long, lastError: `\u0007${long}` });
    e2e.server.hooks.push("BACKUP_LOG", { seq: 1e9, timestamp: "t\u001b[31m", phase: long, level: "warn", message: long });
    const line = logBox(page).getByText(/^t\\u001b\[31m \[<img src=x>X+…\] <img src=x>X+…$/);
    await line.waitFor();
    expect((await line.textContent())!.length).toBeLessThan(700);
    await statusBox(page)
      .getByText(/^Error: \\u0007<img src=x>X+…$/)
      .waitFor();
    expect(await page.locator("[data-testid=backup-status] img, [role=log] img").count()).toBe(0);
    const viewport = page.viewportSize()!.width;
    for (const box of [statusBox(page), logBox(page)]) expect((await box.boundingBox())!.width).toBeLessThan(viewport);
    e2e.server.hooks.push("BACKUP_PROGRESS", { running: false, phase: "idle", lastError: null });
  });

  it("shows a refused connection as an error line and in the status", async () => {
    const { page } = await openSettings();
    await fillConnection(page, "2300");
    const pinned = await input(page, "Host Key Fingerprint").inputValue();
    await input(page, "SFTP Password").fill(PASSWORD);
    e2e.server.hooks.backup.failConnection("Connection refused");
    await button(page, "Test SFTP").click();
    await logBox(page).getByText("[test] Connection refused").waitFor();
    await statusBox(page).getByText("Error: Connection refused").waitFor();
    expect(await input(page, "Host Key Fingerprint").inputValue()).toBe(pinned);
    // A failed test keeps what was typed.
    expect(await input(page, "SFTP Password").inputValue()).toBe(PASSWORD);
  });
});

describe("the cards of the accounting package and of updates", () => {
  it("work in their places on the page", async () => {
    const { page } = await openSettings();
    await input(page, "Company name").fill("Velk Demo Trading LLC");
    await button(page, "Save Tally settings").click();
    await toastShown(page, "Tally settings saved");
    expect(await seeder.call("get_tally_settings")).toMatchObject({ companyName: "Velk Demo Trading LLC" });

    await page.getByTestId("application-updates-card").getByRole("button", { name: "Check for updates" }).click();
    await toastShown(page, "You're up to date");
  });

  it("a save of the accounting-package card in a second window keeps what the first window saved", async () => {
    const first = await openSettings();
    const second = await openSettings();
    await input(first.page, "Company name").fill("First Window Trading");
    await input(first.page, "Payment ledger groups (comma separated)").fill("Sundry Creditors, Expenses");
    await button(first.page, "Save Tally settings").click();
    await toastShown(first.page, "Tally settings saved");

    await input(second.page, "Bank ledger").fill("Second Window Bank");
    await button(second.page, "Save Tally settings").click();
    await toastShown(second.page, "Tally settings saved");
    expect(await seeder.call("get_tally_settings")).toMatchObject({
      companyName: "First Window Trading",
      paymentGroups: ["Sundry Creditors", "Expenses"],
      bankLedger: "Second Window Bank",
    });
    expect(await input(second.page, "Company name").inputValue()).toBe("First Window Trading");
  });

  it("keeps a long sync error of the package cut, inside the card", async () => {
    const settings = (await seeder.call("get_tally_settings")) as Record<string, unknown>;
    await seeder.call("save_tally_settings", { request: { ...settings, baseUrl: `http://${"x".repeat(5000)}` } });
    e2e.server.hooks.tally.setUnreachable(true);
    try {
      const { page } = await openSettings();
      await button(page, "Sync ledgers").click();
      const line = page
        .getByTestId("tally-sync-line")
        .getByText(/^Last sync: .+ \(FAILED\) — Tally is not reachable at http:\/\/x+…$/);
      await line.waitFor();
      expect((await line.boundingBox())!.width).toBeLessThan(page.viewportSize()!.width);
    } finally {
      e2e.server.hooks.tally.setUnreachable(false);
      await seeder.call("save_tally_settings", { request: settings });
    }
  });
});
