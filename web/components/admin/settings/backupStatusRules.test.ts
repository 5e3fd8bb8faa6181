import type { BackupStatus } from "@/lib/types";
import { describe, expect, it } from "vitest";
import type { BackupLogEntry } from "@/lib/types";
import {
  BACKUP_LOG_LIMIT,
  EMPTY_LOG,
  START_STATUS,
  appendLogEntry,
  logLineText,
  mergeLogRead,
  mergeStatus,
  statusHeadline,
  statusLines,
  testJustSucceeded,
} from "./backupStatusRules";

describe("a successful connection test", () => {
  const idleAfterTest = { ...START_STATUS, lastStatus: "test-ok", lastRunAt: "2026-01-01T10:00:00Z" };
  const testing = { ...idleAfterTest, running: true, phase: "connect" };
  it.each([
    ["the first test ends", { ...START_STATUS, running: true }, idleAfterTest, true],
    ["a second test ends with the same last status", testing, idleAfterTest, true],
    ["a whole test passed between two reads", idleAfterTest, { ...idleAfterTest, lastRunAt: "2026-01-01T10:05:00Z" }, true],
    ["the page opens after a test", START_STATUS, idleAfterTest, true],
    ["a test starts", idleAfterTest, testing, false],
    ["a test moves on", testing, { ...testing, phase: "sign-in" }, false],
    ["an unrelated change", idleAfterTest, { ...idleAfterTest, nextRunAt: "2026-01-02T03:00:00Z" }, false],
    ["a test fails", testing, { ...idleAfterTest, running: false, lastStatus: "failed" }, false],
    ["a run ends", { ...START_STATUS, running: true }, { ...START_STATUS, lastStatus: "ok" }, false],
  ])("%s: %s", (_case, previous, next, expected) => {
    expect(testJustSucceeded(previous as BackupStatus, next as BackupStatus)).toBe(expected);
  });
});

const entry = (seq: number, level = "info"): BackupLogEntry => ({
  seq,
  timestamp: `t${seq}`,
  phase: "upload",
  level,
  message: `line ${seq}`,
});
const seqs = (entries: BackupLogEntry[]) => entries.map((e) => e.seq);
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

describe("status merge", () => {
  it.each([
    ["fields present replace those held", { running: true, overallPercent: 12.5 }, { running: true, overallPercent: 12.5 }],
    ["null clears a nullable field", { etaSeconds: null, lastError: null }, { etaSeconds: null, lastError: null }],
    ["a field of the wrong type is dropped", { overallPercent: "50", running: "yes", phase: "upload" }, { phase: "upload" }],
    ["an unknown field is dropped", { password: "x" }, {}],
  ])("%s", (_case, change, expected) => {
    const held = { ...START_STATUS, lastError: "old", etaSeconds: 3 };
    expect(mergeStatus(held, change)).toEqual({ ...held, ...expected });
  });

  it.each([null, "text", [1], 3])("%j changes nothing", (change) => {
    expect(mergeStatus(START_STATUS, change)).toBe(START_STATUS);
  });
});

describe("backup log", () => {
  it("merges a read with entries that came first, by seq, without duplicates", () => {
    const early = appendLogEntry(appendLogEntry(EMPTY_LOG, entry(7)), entry(8));
    const merged = mergeLogRead(early, [entry(5), entry(6), entry(7)]);
    expect(seqs(merged.entries)).toEqual([5, 6, 7, 8]);
    expect(merged.lastSeq).toBe(8);
  });

  it("keeps the last 300 of a full read plus live entries, the oldest going first", () => {
    let log = mergeLogRead(
      EMPTY_LOG,
      range(1, BACKUP_LOG_LIMIT).map((seq) => entry(seq)),
    );
    for (const seq of [301, 302, 303]) log = appendLogEntry(log, entry(seq));
    expect(log.entries).toHaveLength(BACKUP_LOG_LIMIT);
    expect(seqs(log.entries).slice(0, 2)).toEqual([4, 5]);
    expect(log.lastSeq).toBe(303);
  });

  it.each([
    ["equal to the last seen", 4, [3, 4]],
    ["below the last seen", 2, [3, 4]],
    ["above the last seen", 9, [3, 4, 9]],
  ])("a pushed entry %s", (_case, seq, shown) => {
    const log = mergeLogRead(EMPTY_LOG, [entry(3), entry(4)]);
    expect(seqs(appendLogEntry(log, entry(seq)).entries)).toEqual(shown);
  });

  it("shows any entry above 0 after a clear, and ignores entries without their texts", () => {
    expect(seqs(appendLogEntry(EMPTY_LOG, entry(1)).entries)).toEqual([1]);
    expect(appendLogEntry(EMPTY_LOG, { seq: 2, message: 5 })).toBe(EMPTY_LOG);
    expect(mergeLogRead(EMPTY_LOG, "not a list")).toEqual(EMPTY_LOG);
  });
});

describe("status box", () => {
  it.each([
    ["idle before any run", START_STATUS, { left: "Status", right: "—" }],
    ["after a test", { ...START_STATUS, lastStatus: "test-ok" }, { left: "Status", right: "test-ok" }],
    [
      "running",
      { ...START_STATUS, running: true, phase: "upload", overallPercent: 52.25 },
      { left: "Running — upload", right: "52.3%" },
    ],
  ])("headline %s", (_case, status, headline) => {
    expect(statusHeadline(status)).toEqual(headline);
  });

  it.each([
    ["nothing to tell", START_STATUS, []],
    [
      "an upload under way",
      { ...START_STATUS, bytesSent: 1536, bytesTotal: 1048576, speedBytesPerSec: 2048, etaSeconds: 9.6 },
      ["Transferred 1.5 KB / 1.0 MB at 2.0 KB/s — 10s left"],
    ],
    [
      "no speed, an overdue eta",
      { ...START_STATUS, bytesSent: 0, bytesTotal: 1024, etaSeconds: -3 },
      ["Transferred 0 B / 1.0 KB — 0s left"],
    ],
    [
      "copies and an error",
      { ...START_STATUS, localCopyStatus: "ok", localFile: "a.tar.gz", remoteFile: "~/b/a.tar.gz", lastError: "refused" },
      ["Host share: copied — a.tar.gz", "Uploaded: ~/b/a.tar.gz", "Error: refused"],
    ],
    ["a failed copy without a file", { ...START_STATUS, localCopyStatus: "disk full" }, ["Host share: disk full"]],
  ])("lines: %s", (_case, status, lines) => {
    expect(statusLines(status).map((line) => line.text)).toEqual(lines);
  });

  it("marks only the error line as an error and shows run times in local time", () => {
    const at = "2025-06-15T03:00:00.000Z";
    const lines = statusLines({ ...START_STATUS, nextRunAt: at, lastError: "x" });
    expect(lines).toEqual([{ text: `Next run: ${new Date(at).toLocaleString()}` }, { text: "Error: x", error: true }]);
  });
});

describe("texts from the server", () => {
  const long = "X".repeat(5000);
  const hostile = "a\u0007b\u001b[31m\r\n";
  const escaped = "a\\u0007b\\u001b[31m\\u000d\\u000a";

  it.each([
    ["a plain entry", { timestamp: "t1", phase: "upload", message: "Uploaded" }, "t1 [upload] Uploaded"],
    ["control characters", { timestamp: hostile, phase: hostile, message: hostile }, `${escaped} [${escaped}] ${escaped}`],
    ["a long message", { timestamp: "t1", phase: "p", message: long }, `t1 [p] ${"X".repeat(300)}…`],
    ["a long phase", { timestamp: "t1", phase: long, message: "m" }, `t1 [${"X".repeat(300)}…] m`],
  ])("log line: %s", (_case, parts, shown) => {
    expect(logLineText({ seq: 1, level: "info", ...parts })).toBe(shown);
  });

  it.each([
    ["phase", { running: true, phase: long }, (s: BackupStatus) => statusHeadline(s).left],
    ["last status", { lastStatus: long }, (s: BackupStatus) => statusHeadline(s).right],
    ["error", { lastError: long }, (s: BackupStatus) => statusLines(s).at(-1)?.text],
    ["local copy", { localCopyStatus: long, localFile: long }, (s: BackupStatus) => statusLines(s).at(-1)?.text],
    ["remote file", { remoteFile: long }, (s: BackupStatus) => statusLines(s).at(-1)?.text],
  ])("status box cuts a long %s", (_case, change, shown) => {
    const text = shown({ ...START_STATUS, ...change }) ?? "";
    expect(text).toContain(`${"X".repeat(300)}…`);
    expect(text).not.toContain("X".repeat(301));
  });

  it("status box escapes control characters", () => {
    const status = { ...START_STATUS, running: true, phase: hostile, lastError: hostile };
    expect(statusHeadline(status).left).toBe(`Running — ${escaped}`);
    expect(statusLines(status)).toEqual([{ text: `Error: ${escaped}`, error: true }]);
  });
});
