import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { TestClient } from "../src/client.ts";
import { PACKAGE_DIR } from "../src/server.ts";
import { http } from "./helpers.ts";

const TSX = join(PACKAGE_DIR, "node_modules", ".bin", "tsx");
const CLI = join(PACKAGE_DIR, "src", "cli.ts");
const dir = mkdtempSync(join(tmpdir(), "velk-cli-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("command line", () => {
  it("starts with the demonstration data, obeys the test controls and saves its data when stopped", async () => {
    const dataFile = join(dir, "data.json");
    const child = spawn(TSX, [CLI, "--port", "0", "--demo", "--test-hooks", "--quiet", "--data", dataFile], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    try {
      const url = await new Promise<string>((resolve, reject) => {
        let output = "";
        child.stdout.on("data", (chunk) => {
          output += chunk;
          const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
          if (match) resolve(match[1]);
        });
        child.once("exit", (code) => reject(new Error(`exited with ${code}: ${output}`)));
      });
      const client = await TestClient.connectAuthed(`${url.replace("http", "ws")}/ws`);
      expect((await client.call("login", { pin: "1234" })).name).toBe("Admin");

      const push = await http(url, "POST", "/__test/push", {
        body: JSON.stringify({ event: "ACTION_ITEMS_CHANGED", data: null }),
        headers: { "Content-Type": "application/json" },
      });
      expect(push.status).toBe(204);
      await client.waitForEvent("ACTION_ITEMS_CHANGED");
      client.close();

      const exited = new Promise<number | null>((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      expect(await exited).toBe(0);
      expect(existsSync(dataFile)).toBe(true);
    } finally {
      child.kill("SIGKILL");
    }
  });

  it("refuses a bad port with its usage", () => {
    const run = spawnSync(TSX, [CLI, "--port", "seventy"], { encoding: "utf8" });
    expect(run.status).toBe(2);
    expect(run.stderr).toContain("Invalid port: seventy");
    expect(run.stderr).toContain("Usage: npm start");
  });
});
