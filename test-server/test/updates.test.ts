import { createHash } from "node:crypto";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { isNewerVersion } from "../src/commands/updates.ts";
import { PACKAGE_DIR } from "../src/server.ts";
import { http, useServer } from "./helpers.ts";

const downloads = mkdtempSync(join(tmpdir(), "velk-updates-"));
const INSTALLER = Buffer.alloc(3000, 9);
writeFileSync(join(downloads, "VELK-3.3.0.dmg"), INSTALLER);
afterAll(() => rmSync(downloads, { recursive: true, force: true }));

const ANNOUNCEMENT = { platform: "darwin", version: "3.3.0", file: { name: "VELK-3.3.0.dmg", size: 3000, sha256: "ab" } };

describe("version order", () => {
  it.each([
    ["3.2.9", "3.2.8", true],
    ["v3.2.9", "3.2.8", true],
    ["3.10.0", "3.9.9", true],
    ["4.0.0", "3.99.99", true],
    ["3.2.8", "3.2.8-rc.1", true],
    ["3.2.8", "3.2.8", false],
    ["3.2.8-beta", "3.2.8", false],
    ["3.2.8-rc.2", "3.2.8-rc.1", false],
    ["3.2.7", "3.2.8", false],
    ["3.3", "3.2.8", false],
    ["3.3.0", "latest", false],
  ])("%s after %s: %s", (candidate, current, newer) => {
    expect(isNewerVersion(candidate, current)).toBe(newer);
  });
});

describe("update announcements", () => {
  const ctx = useServer({ downloadsDir: downloads, testHooks: true });
  const post = (body: unknown) =>
    http(ctx.server().url, "POST", "/__test/update", {
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });

  it("answers the manual check with the held announcement only when it is for the platform and newer", async () => {
    const client = await ctx.connect();
    const check = (platform: string, currentVersion: string) => client.call("get_update_info", { platform, currentVersion });
    expect(await check("darwin", "3.2.8")).toEqual({ update_available: false, latest_version: "3.2.8", platform: "darwin" });

    ctx.server().hooks.setUpdateAnnouncement(ANNOUNCEMENT);
    expect(await check("darwin", "3.2.8")).toEqual({
      update_available: true,
      latest_version: "3.3.0",
      platform: "darwin",
      file: ANNOUNCEMENT.file,
    });
    for (const [platform, version] of [
      ["win32", "3.2.8"],
      ["darwin", "3.3.0"],
      ["darwin", "3.4.0"],
    ]) {
      expect((await check(platform, version)).update_available, `${platform} ${version}`).toBe(false);
    }
    expect((await client.request("get_update_info", { platform: "darwin" })).status).toBe("error");
  });

  it("pushes an announcement made through the test control and carries it in later handshakes", async () => {
    const client = await ctx.connect();
    expect((await post({ announcement: ANNOUNCEMENT })).status).toBe(204);
    expect((await client.waitForEvent("APP_UPDATE_AVAILABLE")).data).toEqual(ANNOUNCEMENT);
    const later = await ctx.connectRaw();
    expect((await later.call("auth", {})).update).toEqual(ANNOUNCEMENT);

    expect((await post({ announcement: null })).status).toBe(204);
    expect((await (await ctx.connectRaw()).call("auth", {})).update).toBeNull();
    expect(client.events.filter((event) => event.event === "APP_UPDATE_AVAILABLE")).toHaveLength(1);
  });

  it("announces an installer of the downloads folder with its real size and digest", async () => {
    const client = await ctx.connect();
    expect((await post({ fileName: "VELK-3.3.0.dmg", version: "3.3.0" })).status).toBe(204);
    const { data } = (await client.waitForEvent("APP_UPDATE_AVAILABLE")) as { data: typeof ANNOUNCEMENT };
    expect(data).toEqual({
      platform: "darwin",
      version: "3.3.0",
      file: { name: "VELK-3.3.0.dmg", size: INSTALLER.length, sha256: createHash("sha256").update(INSTALLER).digest("hex") },
    });
    const served = await http(ctx.server().url, "GET", `/downloads/${data.file.name}`);
    expect(served.body.equals(INSTALLER)).toBe(true);
  });

  it("refuses malformed announcements and files outside the downloads folder", async () => {
    for (const body of [
      { announcement: "3.3.0" },
      { announcement: { platform: "darwin", version: 3, file: ANNOUNCEMENT.file } },
      { announcement: { platform: "darwin", version: "3.3.0", file: { name: "a.dmg", size: "10", sha256: "ab" } } },
      { announcement: { platform: "darwin", version: "3.3.0" } },
      { fileName: "missing.dmg", version: "3.3.0" },
      { fileName: "../VELK-3.3.0.dmg", version: "3.3.0" },
      { fileName: "VELK-3.3.0.dmg" },
    ]) {
      expect((await post(body)).status, JSON.stringify(body)).toBe(400);
    }
    expect((await (await ctx.connectRaw()).call("auth", {})).update).toBeNull();
  });
});

describe("announcement from the command line", () => {
  const TSX = join(PACKAGE_DIR, "node_modules", ".bin", "tsx");
  const CLI = join(PACKAGE_DIR, "src", "cli.ts");

  it.each([
    [["--announce-update", "3.3.0"], "Invalid update announcement (VERSION=FILE): 3.3.0"],
    [["--announce-update", "3.3.0=VELK-3.3.0.dmg"], "--announce-update needs --downloads"],
    [["--downloads", downloads, "--announce-update", "3.3.0=missing.dmg"], "Invalid update announcement: ENOENT"],
  ])("refuses %j", (args, message) => {
    const run = spawnSync(TSX, [CLI, "--port", "0", ...args], { encoding: "utf8" });
    expect(run.status).toBe(2);
    expect(run.stderr).toContain(message);
  });
});
