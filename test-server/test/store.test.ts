import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { TestClient } from "../src/client.ts";
import { DEMO_ADMIN } from "../src/demo.ts";
import { startServer } from "../src/server.ts";
import { readDataFile } from "../src/store.ts";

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
    expect(readFileSync(dataFile, "utf8")).not.toContain("2468");

    await withServer({ dataFile, storageDir, demo: true }, async (client) => {
      expect((await client.call("login", { pin: "2468" })).name).toBe("Ada");
      const payments = await client.call("get_bank_payments", { year: 2025 });
      expect(payments.map((p: { pvNo: string }) => p.pvNo)).toEqual(["7"]); // no demonstration data mixed in
      const { logs } = await client.call("get_recent_activities", { year: 2025 });
      expect(logs.map((l: { action: string }) => l.action)).toEqual(["CREATE"]);
      expect(readFileSync(join(storageDir, ...uploaded.split("/")), "utf8")).toBe("hi");
    });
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
