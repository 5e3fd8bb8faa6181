import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { TestClient } from "../src/client.ts";
import { DEMO_ADMIN, demoNarration, type DemoNarrationInput } from "../src/demo.ts";
import { startServer } from "../src/server.ts";
import { readDataFile } from "../src/store.ts";
import { storedValues } from "./helpers.ts";

const dir = mkdtempSync(join(tmpdir(), "velk-data-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

async function withServer<T>(options: Parameters<typeof startServer>[0], run: (client: TestClient) => Promise<T>) {
  const server = await startServer(options);
  const client = await TestClient.connectAuthed(server.wsUrl);
  try {
    return await run(client);
  } finally {
    client.close();
    await server.close();
  }
}

describe("the data file", () => {
  it("keeps users, records and uploads across restarts", async () => {
    const dataFile = join(dir, "keep", "data.json");
    const storageDir = join(dir, "keep", "storage");
    const uploaded = await withServer({ dataFile, storageDir }, async (client) => {
      await client.call("setup_admin", { name: "Ada", pin: "2468" });
      await client.call("login", { pin: "2468" });
      await client.call("create_bank_payment", { request: { year: 2025, pvNo: "7", amount: 5 } });
      return client.call("upload_file", { fileName: "a.txt", fileData: [104, 105] });
    });
    expect(storedValues(JSON.parse(readFileSync(dataFile, "utf8")))).not.toContain("2468");

    await withServer({ dataFile, storageDir, demo: true }, async (client) => {
      expect((await client.call("login", { pin: "2468" })).name).toBe("Ada");
      const payments = await client.call("get_bank_payments", { year: 2025 });
      expect(payments.map((p: { pvNo: string }) => p.pvNo)).toEqual(["7"]); // no demonstration data mixed in
      const { logs } = await client.call("get_recent_activities", { year: 2025 });
      expect(logs.map((l: { action: string }) => l.action)).toEqual(["CREATE"]);
      expect(readFileSync(join(storageDir, ...uploaded.split("/")), "utf8")).toBe("hi");
    });
  });

  it("keeps sessions across a restart by a hash of their token only, until the user signs out", async () => {
    const dataFile = join(dir, "sessions", "data.json");
    const token = await withServer({ dataFile }, async (client) => {
      await client.call("setup_admin", { name: "Ada", pin: "2468" });
      return (await client.call("login", { pin: "2468" })).sessionToken as string;
    });
    expect(readFileSync(dataFile, "utf8")).not.toContain(token);

    // A restarted server, a window offering the token it kept.
    const resumed = async () => {
      const server = await startServer({ dataFile });
      const client = await TestClient.connect(server.wsUrl);
      try {
        const auth = await client.call("auth", { app_version: "3.2.8", platform: "darwin", session_token: token });
        return { resumed: auth.user_resumed, user: (await client.call("get_current_user"))?.name ?? null };
      } finally {
        client.close();
        await server.close();
      }
    };
    expect(await resumed()).toMatchObject({ resumed: true, user: "Ada" });

    await withServer({ dataFile }, async (client) => {
      await client.call("login", { pin: "2468" });
      await client.call("logout", { session_token: token });
    });
    expect(await resumed()).toMatchObject({ resumed: false, user: null });
  });

  it.each([
    ["not JSON", "{", /JSON/],
    ["not an object", "[1]", /does not hold a JSON object/],
    ["a wrong shape", '{"users": {}}', /"users" has the wrong shape/],
  ])("refuses a file that is %s", (_what, text, message) => {
    const file = join(dir, `bad-${Math.random()}.json`);
    writeFileSync(file, text);
    expect(() => readDataFile(file)).toThrow(message);
  });
});

describe("demonstration data", () => {
  const day = (text: string) => `${text}T00:00:00.000Z`;
  const payment = (change: Partial<DemoNarrationInput>): DemoNarrationInput => ({
    paymentType: "CHEQUE",
    pvNo: "1003",
    pvDate: day("2025-03-05"),
    chequeNo: "100221",
    chequeDate: day("2025-03-05"),
    favoredTo: "Gulf Logistics FZE",
    description: "Freight charges",
    amount: 1234.5,
    ...change,
  });

  it.each<[string, Partial<DemoNarrationInput>, string]>([
    [
      "a cheque",
      {},
      "CHQ# 100221 DT: 05/03/25; Ref: PJV: 1003 DT: 05/03/25 ISSUED TO Gulf Logistics FZE FOR Freight charges AED 1,234.50",
    ],
    [
      "a post-dated cheque",
      { chequeDate: day("2025-04-02"), amount: 12000 },
      "PDC CHQ# 100221 DT: 02/04/25; Ref: PJV: 1003 DT: 05/03/25 ISSUED TO Gulf Logistics FZE FOR Freight charges AED 12,000.00",
    ],
    [
      "a transfer",
      { paymentType: "TT", chequeNo: null, chequeDate: null },
      "TT Issued to Gulf Logistics FZE on 05/03/25 for Freight charges AED 1,234.50",
    ],
    [
      "a cash withdrawal, without a cheque",
      { paymentType: "CASH", chequeNo: null, chequeDate: null, amount: 950 },
      "CASH WITHDRAWAL Ref: PJV: 1003 DT: 05/03/25 FOR Freight charges AED 950.00",
    ],
  ])("narrates %s as the payment form does", (_what, change, expected) => {
    expect(demoNarration(payment(change))).toBe(expected);
  });

  it("gives every payment its narration, and a cheque number and date to cheques only", async () => {
    await withServer({ demo: true, demoYear: 2025 }, async (client) => {
      await client.call("login", { pin: DEMO_ADMIN.pin });
      const payments: Record<string, unknown>[] = await client.call("get_bank_payments", { year: 2025 });
      const byType = (type: string) => payments.filter((p) => p.paymentType === type);
      expect(byType("CASH").length).toBeGreaterThan(0);
      expect(byType("TT").length).toBeGreaterThan(0);
      for (const p of byType("CASH")) {
        expect(p).toMatchObject({ chequeNo: null, chequeDate: null });
        expect(p.narration).toMatch(/^CASH WITHDRAWAL Ref: PJV: \d+ DT: \d\d\/\d\d\/25 FOR .+ AED [\d,]+\.\d\d$/);
      }
      for (const p of byType("TT")) expect(p).toMatchObject({ chequeNo: null, chequeDate: null });
      for (const p of byType("CHEQUE")) {
        expect(p.chequeNo).toMatch(/^\d{6}$/);
        expect(p.chequeDate).toMatch(/^\d{4}-\d\d-\d\dT00:00:00.000Z$/);
      }
      for (const p of payments) {
        expect(p.narration).toBe(demoNarration(p as unknown as DemoNarrationInput));
        expect(p.narration).toContain(`AED ${(p.amount as number).toLocaleString("en-US", { minimumFractionDigits: 2 })}`);
      }
    });
  });

  it("holds the documented administrator and a year of payments", async () => {
    await withServer({ demo: true, demoYear: 2025 }, async (client) => {
      expect(await client.call("check_admin")).toBe(true);
      expect((await client.call("login", { pin: DEMO_ADMIN.pin })).name).toBe(DEMO_ADMIN.name);
      const payments = await client.call("get_bank_payments", { year: 2025 });
      expect(payments).toHaveLength(48);
      const months = new Set(payments.map((p: { pvDate: string }) => p.pvDate.slice(0, 7)));
      expect(months.size).toBe(12);
      for (const payment of payments) {
        expect(payment.pvDate.startsWith("2025-")).toBe(true);
        if (payment.realizedDate) expect(payment.realizedDate >= (payment.chequeDate ?? payment.pvDate)).toBe(true);
      }
      expect(new Set(payments.map((p: { pvNo: string }) => p.pvNo)).size).toBe(48);
      expect(await client.call("get_next_slno", { entityType: "BANK_PAYMENT", year: 2025 })).toBe(49);
      expect(await client.call("get_page_config", { tableId: "bank-payments" })).toEqual({
        allowSavingWithoutDocs: true,
        slNoConfig: { restartEveryYear: true },
      });
    });
  });
});
