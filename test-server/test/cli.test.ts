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
  it("starts through npm with the demonstration data, obeys the test controls, and stops and saves with npm", async () => {
    const dataFile = join(dir, "data.json");
    // As the run command starts it: stopping npm must stop the server too.
    const args = ["run", "--silent", "start", "--", "--port", "0", "--demo", "--test-hooks", "--quiet", "--data", dataFile];
    const child = spawn("npm", args, { cwd: PACKAGE_DIR, stdio: ["ignore", "pipe", "pipe"], detached: true });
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

      const exited = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await exited;
      await expect(http(url, "GET", "/probe")).rejects.toThrow(/ECONNREFUSED/);
      expect(existsSync(dataFile)).toBe(true);
    } finally {
      // Whatever happened, nothing of the group outlives the test.
      try {
        process.kill(-child.pid!, "SIGKILL");
      } catch {
        // already gone
      }
    }
  });

  it("refuses a bad port with its usage", () => {
    const run = spawnSync(TSX, [CLI, "--port", "seventy"], { encoding: "utf8" });
    expect(run.status).toBe(2);
    expect(run.stderr).toContain("Invalid port: seventy");
    expect(run.stderr).toContain("Usage: npm start");
  });
});
