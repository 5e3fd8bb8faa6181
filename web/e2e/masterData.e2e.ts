// The master data page in Chromium against the stand-in server: the ledger
// lists with the values remembered under each ledger, an edit (cancelled,
// refused when blank, saved), a removal, another administrator's corrections
// followed, a failed read said in place, the search, the ledger sync, and a
// long list drawn to its first hundred matches.

import type { Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FieldMemory, TallyLedger } from "../../test-server/src/store.ts";
import { setUpPaymentsPage, type PaymentsWindow } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments } = setUpPaymentsPage();

const LEDGERS: TallyLedger[] = [
  { id: "l1", name: "Desert Supplies", parentGroup: "Sundry Creditors", closingBalance: -3150 },
  { id: "l2", name: "Courier Charges", parentGroup: "Indirect Expenses", closingBalance: 1240.5 },
  { id: "l3", name: "Jebel Ali Traders", parentGroup: "Sundry Debtors", closingBalance: null },
];

const memory = (id: string, value: string, linkedValue: string | null, isActive = true): FieldMemory => ({
  id,
  tableId: "bank-payments",
  columnId: "description",
  value,
  useCount: 3,
  linkedColumnId: "favoredTo",
  linkedValue,
  isActive,
  lastUsedAt: "2025-01-01T00:00:00.000Z",
});

beforeEach(() => {
  const data = env.e2e.server.store.data;
  data.tallyLedgers = LEDGERS.map((ledger) => ({ ...ledger }));
  data.fieldMemories = [
    memory("m1", "Paper", "Desert Supplies"),
    memory("m2", "Toner", "Desert Supplies"),
    memory("m3", "Old stock", "Desert Supplies", false),
    memory("m4", "Unlinked", null),
    memory("m5", "Jebel Ali Trading LLC", "Jebel Ali Traders"),
  ];
});

afterEach(() => {
  env.e2e.server.store.data.tallyLedgers = [];
  env.e2e.server.store.data.fieldMemories = [];
  if (env.e2e.server.store.data.tally) env.e2e.server.store.data.tally.syncStatus = null;
});

async function openMasterData(): Promise<PaymentsWindow> {
  const window = await openPayments();
  await window.page.getByRole("link", { name: "Master Data" }).click();
  await window.page.waitForURL((url) => url.pathname === "/admin/master-data");
  await window.page.getByRole("heading", { name: "Master Data" }).waitFor();
  return window;
}

const list = (page: Page, filter: "payment" | "receipt") => page.locator(`[data-ledger-list="${filter}"]`);
const ledger = (page: Page, filter: "payment" | "receipt", name: string) =>
  list(page, filter).locator(`[data-ledger-name="${name}"]`);
const chips = (page: Page, filter: "payment" | "receipt", name: string) =>
  ledger(page, filter, name).locator("[data-memory-id]");

describe("the remembered values under the ledgers", () => {
  it("are shown under their ledger, edited (cancel, blank refused, saved) and removed", async () => {
    const window = await openMasterData();
    const { page } = window;
    await ledger(page, "payment", "Desert Supplies").waitFor();
    expect(await chips(page, "payment", "Desert Supplies").allTextContents()).toEqual(["Paper3x", "Toner3x"]);
    expect(await ledger(page, "payment", "Desert Supplies").textContent()).toContain("-3,150.00");
    expect(await ledger(page, "payment", "Courier Charges").textContent()).toContain("No description yet");
    expect(await ledger(page, "receipt", "Jebel Ali Traders").textContent()).toContain("—");
    expect(await chips(page, "receipt", "Jebel Ali Traders").allTextContents()).toEqual(["Jebel Ali Trading LLC3x"]);
    expect(await page.getByTestId("sync-line").textContent()).toBe("0 ledgers synced · never synced");

    // Escape cancels without sending.
    await page.getByRole("button", { name: 'Edit "Paper"' }).click();
    const editor = page.getByRole("textbox", { name: "Edit Paper" });
    await editor.press("End");
    await page.keyboard.type(" rolls");
    await page.keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });
    expect(window.commands("update_field_memory")).toEqual([]);

    // Typed text is not dropped by leaving the field or by opening another chip; Escape drops it.
    await page.getByRole("button", { name: 'Edit "Paper"' }).click();
    await editor.press("End");
    await page.keyboard.type(" rolls");
    await page.keyboard.press("Tab");
    await page.getByRole("button", { name: 'Edit "Toner"' }).click();
    await toastShown(page, "Finish the open edit first: Enter saves, Escape cancels");
    expect(await editor.inputValue()).toBe("Paper rolls");
    await editor.press("Escape");
    await editor.waitFor({ state: "detached" });
    // The keyboard carries on from the chip's Edit button.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe('Edit "Paper"');

    // Spaces only: nothing is sent and the editor stays.
    await page.getByRole("button", { name: 'Edit "Paper"' }).click();
    await editor.fill("   ");
    await editor.press("Enter");
    expect(await editor.isVisible()).toBe(true);
    expect(window.commands("update_field_memory")).toEqual([]);

    await editor.fill("  Printer paper ");
    await editor.press("Enter");
    await toastShown(page, "Updated");
    await editor.waitFor({ state: "detached" });
    expect(window.commands("update_field_memory").map(({ id, request }) => ({ id, request }))).toEqual([
      { id: "m1", request: { value: "Printer paper" } },
    ]);
    expect(env.e2e.server.store.data.fieldMemories.find((m) => m.id === "m1")).toMatchObject({
      value: "Printer paper",
      linkedValue: "Desert Supplies",
      useCount: 3,
    });

    await page.getByRole("button", { name: 'Delete "Toner"' }).click();
    await toastShown(page, 'Removed "Toner"');
    await expect.poll(() => chips(page, "payment", "Desert Supplies").allTextContents()).toEqual(["Printer paper3x"]);
    expect(env.e2e.server.store.data.fieldMemories.map((m) => m.id)).toEqual(["m1", "m3", "m4", "m5"]);
  });

  it("of a ledger in both lists are edited in the list where Edit was pressed", async () => {
    const data = env.e2e.server.store.data;
    data.tallyLedgers.push({ id: "l4", name: "Petty Cash", parentGroup: "Cash-in-Hand", closingBalance: 75 });
    data.fieldMemories.push(memory("m6", "Float", "Petty Cash"));
    const window = await openMasterData();
    const { page } = window;
    await chips(page, "receipt", "Petty Cash").waitFor();
    expect(await chips(page, "payment", "Petty Cash").allTextContents()).toEqual(["Float3x"]);

    await ledger(page, "receipt", "Petty Cash").getByRole("button", { name: 'Edit "Float"' }).click();
    const editor = page.getByRole("textbox", { name: "Edit Float" });
    await expect.poll(() => editor.count()).toBe(1);
    expect(await ledger(page, "receipt", "Petty Cash").getByRole("textbox").count()).toBe(1);
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Edit Float");
    await page.keyboard.press("End");
    await page.keyboard.type(" box");
    await page.keyboard.press("Enter");
    await toastShown(page, "Updated");
    expect(window.commands("update_field_memory").map(({ id, request }) => ({ id, request }))).toEqual([
      { id: "m6", request: { value: "Float box" } },
    ]);
    await expect.poll(() => chips(page, "payment", "Petty Cash").allTextContents()).toEqual(["Float box3x"]);

    // Removed from the other list while edited in this one: the edit goes with it, and leaving asks nothing.
    await ledger(page, "receipt", "Petty Cash").getByRole("button", { name: 'Edit "Float box"' }).click();
    await page.keyboard.type("es");
    await ledger(page, "payment", "Petty Cash").getByRole("button", { name: 'Delete "Float box"' }).click();
    await toastShown(page, 'Removed "Float box"');
    await expect.poll(() => chips(page, "receipt", "Petty Cash").count()).toBe(0);
    await page.getByRole("link", { name: "Users & Permissions" }).click();
    await page.waitForURL((url) => url.pathname === "/admin/users");
  });

  it("follow another administrator's corrections where nothing was typed, and ask before typed text is left behind by the sidebar", async () => {
    const window = await openMasterData();
    const { page } = window;
    const correctElsewhere = (id: string, value: string) => env.seeder.call("update_field_memory", { id, request: { value } });
    // Corrected on a connection of its own: the page shows it, Edit opens with it, and an edit not typed into follows.
    await chips(page, "payment", "Desert Supplies").first().waitFor();
    await correctElsewhere("m2", "Toner cartridges");
    await expect
      .poll(() => chips(page, "payment", "Desert Supplies").allTextContents())
      .toEqual(["Paper3x", "Toner cartridges3x"]);
    await page.getByRole("button", { name: 'Edit "Toner cartridges"' }).click();
    expect(await page.getByRole("textbox", { name: "Edit Toner cartridges" }).inputValue()).toBe("Toner cartridges");
    await correctElsewhere("m2", "Toner black");
    const toner = page.getByRole("textbox", { name: "Edit Toner black" });
    await expect.poll(() => toner.inputValue()).toBe("Toner black");
    await toner.press("Escape");

    await page.getByRole("button", { name: 'Edit "Paper"' }).click();
    const editor = page.getByRole("textbox", { name: "Edit Paper" });
    await editor.press("End");
    await page.keyboard.type(" A4");
    // Typed text wins over a correction made meanwhile.
    await correctElsewhere("m1", "Paper reams");
    await page.getByRole("textbox", { name: "Edit Paper reams" }).waitFor();
    expect(await editor.inputValue()).toBe("Paper A4");

    // Staying keeps the page and the typed text.
    await page.getByRole("link", { name: "Users & Permissions" }).click();
    const question = page.getByRole("alertdialog", { name: "Discard changes?" });
    await question.getByRole("button", { name: "Keep editing" }).click();
    await question.waitFor({ state: "detached" });
    expect(new URL(page.url()).pathname).toBe("/admin/master-data");
    expect(await editor.inputValue()).toBe("Paper A4");

    // Discarding goes on to the page chosen, sending nothing.
    await page.getByRole("link", { name: "Users & Permissions" }).click();
    await question.getByRole("button", { name: "Discard" }).click();
    await page.waitForURL((url) => url.pathname === "/admin/users");
    expect(window.commands("update_field_memory")).toEqual([]);
  });

  it("that cannot be read are said so in place until read again, and are searched through both lists, and a sync brings the package's ledgers in", async () => {
    env.e2e.server.hooks.failCommands("Database is busy", { commands: ["get_all_field_memories"], times: 1 });
    const { page } = await openMasterData();
    // No ledger is shown as without a description while none could be read.
    const failure = page.getByRole("alert").filter({ hasText: "could not be read: Database is busy" });
    await failure.waitFor();
    await ledger(page, "payment", "Courier Charges").waitFor();
    expect(await page.getByText("No description yet").count()).toBe(0);
    expect(await chips(page, "payment", "Desert Supplies").count()).toBe(0);
    await failure.getByRole("button", { name: "Retry" }).click();
    await expect.poll(() => chips(page, "payment", "Desert Supplies").allTextContents()).toEqual(["Paper3x", "Toner3x"]);
    expect(await ledger(page, "payment", "Courier Charges").textContent()).toContain("No description yet");
    expect(await failure.count()).toBe(0);

    await ledger(page, "payment", "Desert Supplies").waitFor();
    await page.getByPlaceholder("Search ledgers...").fill("cour");
    await expect.poll(() => list(page, "payment").locator("[data-ledger-name]").count()).toBe(1);
    await ledger(page, "payment", "Courier Charges").waitFor();
    await list(page, "receipt").getByText("No ledgers match your search").waitFor();

    await page.getByPlaceholder("Search ledgers...").fill("");
    await page.getByRole("button", { name: "Sync ledgers" }).click();
    await toastShown(page, /Synced \d+ ledgers/);
    await ledger(page, "payment", "Al Waha Printing Press").waitFor();
    await expect.poll(() => page.getByTestId("sync-line").textContent()).toMatch(/^\d+ ledgers synced · last sync /);
  });

  it("draw the first hundred of a long list with the full count", async () => {
    env.e2e.server.store.data.tallyLedgers = Array.from({ length: 150 }, (_, i) => ({
      id: `s${i}`,
      name: `Supplier ${String(i).padStart(3, "0")}`,
      parentGroup: "Sundry Creditors",
      closingBalance: i,
    }));
    const { page } = await openMasterData();
    await ledger(page, "payment", "Supplier 000").waitFor();
    expect(await list(page, "payment").getByText("150 (showing 100)").count()).toBe(1);
    expect(await list(page, "payment").locator("[data-ledger-name]").count()).toBe(100);
  });
});
