import { describe, expect, it } from "vitest";
import {
  announcementFromCheck,
  downloadShare,
  installerDownloadUrl,
  isDiskImage,
  isUpdateFor,
  isWellFormedAnnouncement,
  type UpdaterIdentity,
} from "./announcement";

const FILE = { name: "VELK-3.3.0.dmg", size: 1024, sha256: "ab12" };
const GOOD = { platform: "darwin", version: "3.3.0", file: FILE };
const IDENTITY: UpdaterIdentity = { version: "3.2.8", platform: "darwin", silentUpdate: false };
const withFile = (change: Record<string, unknown>) => ({ ...GOOD, file: { ...FILE, ...change } });

describe("well-formed announcements", () => {
  it.each([
    ["the usual announcement", GOOD],
    ["a size of 0", withFile({ size: 0 })],
    ["a name of 128 characters", withFile({ name: `${"a".repeat(124)}.dmg` })],
    // The installer's side counts the name in bytes: 31 four-byte characters and ".dmg" make 128.
    ["a name of 128 bytes beyond the basic plane", withFile({ name: `${"😀".repeat(31)}.dmg` })],
    ["a name with one dot inside", withFile({ name: "VELK 3.dmg" })],
    ["extra keys", { ...GOOD, notes: "fixes" }],
  ])("accepts %s", (_case, announcement) => {
    expect(isWellFormedAnnouncement(announcement)).toBe(true);
  });

  it.each([
    ["nothing", null],
    ["a list", [GOOD]],
    ["a blank platform", { ...GOOD, platform: "  " }],
    ["no version", { ...GOOD, version: undefined }],
    ["a blank version", { ...GOOD, version: " " }],
    ["a number version", { ...GOOD, version: 3 }],
    ["no file", { ...GOOD, file: null }],
    ["a file as text", { ...GOOD, file: "VELK.dmg" }],
    ["an empty name", withFile({ name: "" })],
    ["a name of 129 characters", withFile({ name: `${"a".repeat(125)}.dmg` })],
    ["a name of 124 characters but 500 bytes", withFile({ name: `${"😀".repeat(124)}.dmg` })],
    ["a name of 129 bytes in two-byte letters", withFile({ name: `a${"é".repeat(62)}.dmg` })],
    ["a name with a slash", withFile({ name: "a/b.dmg" })],
    ["a name with a backslash", withFile({ name: "a\\b.dmg" })],
    ["a name with two dots", withFile({ name: "a..dmg" })],
    ["a name beginning with a dot", withFile({ name: ".VELK.dmg" })],
    ["a name with a line break", withFile({ name: "VELK\n.dmg" })],
    ["an empty digest", withFile({ sha256: "" })],
    ["a number digest", withFile({ sha256: 12 })],
    ["a negative size", withFile({ size: -1 })],
    ["a size as text", withFile({ size: "1024" })],
    ["an endless size", withFile({ size: Infinity })],
  ])("refuses %s", (_case, announcement) => {
    expect(isWellFormedAnnouncement(announcement)).toBe(false);
  });
});

describe("announcements for this program", () => {
  it.each([
    ["a newer version", GOOD, true],
    ["a newer version with a leading v", { ...GOOD, version: "v3.2.9" }, true],
    ["the running version", { ...GOOD, version: "3.2.8" }, false],
    ["a pre-release of the running version", { ...GOOD, version: "3.2.8-beta" }, false],
    ["an older version", { ...GOOD, version: "3.1.0" }, false],
    ["another platform", { ...GOOD, platform: "win32" }, false],
    ["the platform in capitals", { ...GOOD, platform: "Darwin" }, false],
  ])("%s: %s", (_case, announcement, accepted) => {
    expect(isUpdateFor(announcement, IDENTITY)).toBe(accepted);
  });
});

describe("the manual check's announcement", () => {
  it.each([
    ["an update", { update_available: true, latest_version: "3.3.0", platform: "darwin", file: FILE }, GOOD],
    [
      "no version: the running one",
      { update_available: true, platform: "darwin", file: FILE },
      { platform: "darwin", version: "3.2.8", file: FILE },
    ],
    ["no update", { update_available: false, latest_version: "3.3.0", platform: "darwin", file: FILE }, null],
    ["no file", { update_available: true, latest_version: "3.3.0", platform: "darwin" }, null],
    ["a file as text", { update_available: true, latest_version: "3.3.0", platform: "darwin", file: "x.dmg" }, null],
  ])("%s", (_case, reply, expected) => {
    expect(announcementFromCheck(reply, IDENTITY)).toEqual(expected);
  });
});

describe("download addresses", () => {
  it.each([
    ["http://10.0.0.5:2577", "VELK-3.3.0.dmg", "http://10.0.0.5:2577/downloads/VELK-3.3.0.dmg"],
    ["https://books.example/", "VELK-3.3.0.dmg", "https://books.example/downloads/VELK-3.3.0.dmg"],
    ["http://h:1", "VELK 3.3.0#1?.dmg", "http://h:1/downloads/VELK%203.3.0%231%3F.dmg"],
    [null, "VELK-3.3.0.dmg", null],
    ["", "VELK-3.3.0.dmg", null],
  ])("%s and %s", (base, name, url) => {
    expect(installerDownloadUrl(base, name)).toBe(url);
  });
});

describe("disk images", () => {
  it.each([
    [GOOD, true],
    [withFile({ name: "VELK.DMG" }), true],
    [withFile({ name: "VELK.pkg" }), false],
    [withFile({ name: "dmg" }), false],
    [null, false],
  ])("%j", (announcement, diskImage) => {
    expect(isDiskImage(announcement)).toBe(diskImage);
  });
});

describe("download progress", () => {
  it.each([
    ["halfway", { file_name: "a.dmg", downloaded: 50, total: 100 }, "a.dmg", 0.5],
    ["done", { file_name: "a.dmg", downloaded: 100, total: 100 }, "a.dmg", 1],
    ["more than the total", { file_name: "a.dmg", downloaded: 150, total: 100 }, "a.dmg", 1],
    ["a total of 0: the raw count, clamped", { file_name: "a.dmg", downloaded: 5, total: 0 }, "a.dmg", 1],
    ["a total of 0 before any byte", { file_name: "a.dmg", downloaded: 0, total: 0 }, "a.dmg", 0],
    ["no total", { file_name: "a.dmg", downloaded: 0.25, total: null }, "a.dmg", 0.25],
    ["a negative count", { file_name: "a.dmg", downloaded: -5, total: 100 }, "a.dmg", 0],
    ["another file", { file_name: "b.dmg", downloaded: 50, total: 100 }, "a.dmg", null],
    ["no current update", { file_name: "a.dmg", downloaded: 50, total: 100 }, undefined, null],
  ])("%s", (_case, report, fileName, share) => {
    expect(downloadShare(report, fileName)).toBe(share);
  });
});
