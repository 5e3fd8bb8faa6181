import { describe, expect, it } from "vitest";
import type { TestClient } from "../src/client.ts";
import { hostKeyOf } from "../src/commands/backupSettings.ts";
import { ErrorCode } from "../src/protocol.ts";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const SECRETS = {
  password: "hunter2-never-shown",
  privateKey: "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret-key-body\n-----END OPENSSH PRIVATE KEY-----",
  keyPassphrase: "passphrase-never-shown",
};

const SETTINGS = {
  enabled: true,
  schedule: "30 2 * * *",
  retentionLocalDays: 5,
  retentionSftpDays: 60,
  sftpHost: "backup.example.net",
  sftpPort: 2222,
  sftpUser: "velk",
  sftpDir: "~/backups",
  authKind: "password",
  allowLegacySshRsa: false,
};

const lines: string[] = [];
const ctx = useServer({ backupStepMs: 0, log: (line) => lines.push(line) });

/** Resolves when the status says the run or test is over, with the events seen by then. */
async function settle(client: TestClient) {
  await client.waitForEvent("BACKUP_PROGRESS", (change) => change?.running === false);
  return client.events.filter((e) => e.event === "BACKUP_LOG").map((e) => e.data as { seq: number; level: string; message: string });
}

describe("backup settings", () => {
  it("answer the defaults, keep the secrets, and answer only whether each is stored", async () => {
    const admin = await ctx.signIn(ADMIN);
    expect(await admin.call("get_backup_settings")).toEqual({
      enabled: false,
      schedule: "0 3 * * *",
      retentionLocalDays: 3,
      retentionSftpDays: 30,
      sftpHost: "",
      sftpPort: 22,
      sftpUser: "",
      sftpDir: "~/backups",
      authKind: "password",
      allowLegacySshRsa: false,
      hasPassword: false,
      hasPrivateKey: false,
      hasKeyPassphrase: false,
      hostKeySha256: "",
      hostKeyEndpoint: "",
    });

    await admin.call("save_backup_settings", { request: { ...SETTINGS, password: SECRETS.password } });
    // A later save without secrets (or with empty ones) keeps what is stored.
    await admin.call("save_backup_settings", { request: { ...SETTINGS, privateKey: SECRETS.privateKey, password: "" } });
    const stored = await admin.call("get_backup_settings");
    expect(stored).toMatchObject({ ...SETTINGS, hasPassword: true, hasPrivateKey: true, hasKeyPassphrase: false });
    expect(Object.keys(stored)).not.toEqual(expect.arrayContaining(["password"]));
    expect(JSON.stringify(stored)).not.toContain("hunter2");
    expect(JSON.stringify(stored)).not.toContain("secret-key-body");
  });

  it("refuse unreadable values and keep what was stored", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("save_backup_settings", { request: SETTINGS });
    const refused: Record<string, unknown>[] = [
      { sftpPort: 0 },
      { sftpPort: 70000 },
      { sftpPort: "22" },
      { retentionLocalDays: 0 },
      { retentionSftpDays: 1.5 },
      { schedule: "every night" },
      { schedule: "0 3 * *" },
      { authKind: "token" },
      { enabled: "yes" },
      { password: 1234 },
    ];
    for (const change of refused) {
      const { code } = await errorOf(admin.call("save_backup_settings", { request: { ...SETTINGS, ...change } }));
      expect({ change, code }).toEqual({ change, code: ErrorCode.INVALID_PARAMS });
    }
    expect(await admin.call("get_backup_settings")).toMatchObject(SETTINGS);
  });

  it("answer administrators only", async () => {
    const clerk = await ctx.signIn(CLERK);
    for (const command of ["get_backup_settings", "get_backup_status", "get_backup_logs", "run_backup_now"]) {
      expect({ command, code: (await errorOf(clerk.call(command))).code }).toEqual({ command, code: ErrorCode.FORBIDDEN });
    }
  });
});

describe("connection test", () => {
  it("saves the connection details, pins the host key on success, and a new endpoint drops it", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("save_backup_settings", { request: { ...SETTINGS, retentionLocalDays: 9 } });
    const { schedule: _schedule, retentionLocalDays: _local, retentionSftpDays: _sftp, ...connection } = SETTINGS;
    await admin.call("test_backup_connection", { request: { ...connection, sftpUser: "other", ...SECRETS } });
    const log = await settle(admin);

    expect(await admin.call("get_backup_status")).toMatchObject({ running: false, lastStatus: "test-ok", lastError: null });
    const endpoint = "backup.example.net:2222";
    expect(await admin.call("get_backup_settings")).toMatchObject({
      sftpUser: "other",
      retentionLocalDays: 9,
      hasPassword: true,
      hasPrivateKey: true,
      hasKeyPassphrase: true,
      hostKeySha256: hostKeyOf(endpoint),
      hostKeyEndpoint: endpoint,
    });
    expect(log.map((entry) => entry.message)).toContain("Host key pinned");

    await admin.call("save_backup_settings", { request: { ...SETTINGS, sftpPort: 22 } });
    expect(await admin.call("get_backup_settings")).toMatchObject({ hostKeySha256: "", hostKeyEndpoint: "" });
  });

  it("moves the status through each test's phases, and a second test of another host ends as the first did", async () => {
    const admin = await ctx.signIn(ADMIN);
    const progressOfTest = async (host: string) => {
      admin.events.length = 0;
      await admin.call("test_backup_connection", { request: { ...SETTINGS, sftpHost: host, ...SECRETS } });
      await settle(admin);
      return admin.events.filter((e) => e.event === "BACKUP_PROGRESS").map((e) => e.data as Record<string, unknown>);
    };
    for (const host of ["a.example", "b.example"]) {
      const progress = await progressOfTest(host);
      expect(progress.map((change) => change.phase).filter((phase) => phase !== undefined)).toEqual([
        "connect",
        "host-key",
        "sign-in",
        "idle",
      ]);
      expect(progress.filter((change) => "lastStatus" in change)).toEqual([
        expect.objectContaining({ running: false, lastStatus: "test-ok", lastRunAt: expect.any(String) }),
      ]);
      expect(await admin.call("get_backup_settings")).toMatchObject({
        hostKeySha256: hostKeyOf(`${host}:2222`),
        hostKeyEndpoint: `${host}:2222`,
      });
    }
  });

  it.each([
    { refuse: "Connection refused", secrets: SECRETS, error: "Connection refused" },
    { refuse: null, secrets: {}, error: "Authentication failed" },
  ])("reports $error in the status and the log", async ({ refuse, secrets, error }) => {
    const admin = await ctx.signIn(ADMIN);
    ctx.server().hooks.backup.failConnection(refuse);
    await admin.call("test_backup_connection", { request: { ...SETTINGS, ...secrets } });
    const log = await settle(admin);
    expect(await admin.call("get_backup_status")).toMatchObject({ lastStatus: "failed", lastError: error });
    expect(log.at(-1)).toMatchObject({ level: "error", message: error });
    expect(await admin.call("get_backup_settings")).toMatchObject({ hostKeySha256: "" });
  });
});

describe("backup run", () => {
  it("refuses the upload before the host key is pinned, and the local copy still runs", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("run_backup_now", { request: { ...SETTINGS, ...SECRETS } });
    await settle(admin);
    expect(await admin.call("get_backup_status")).toMatchObject({
      running: false,
      lastStatus: "failed",
      localCopyStatus: "ok",
      remoteFile: null,
      lastError: "The SFTP host key is not verified yet; run Test SFTP first",
    });
  });

  it("uploads after a test with rising progress and seq, never shows a secret, and refuses a second run meanwhile", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("test_backup_connection", { request: { ...SETTINGS, ...SECRETS } });
    await settle(admin);
    admin.events.length = 0;

    ctx.server().hooks.backup.setStepMs(20);
    await admin.call("run_backup_now", { request: SETTINGS });
    expect((await errorOf(admin.call("run_backup_now"))).code).toBe(ErrorCode.CONFLICT);
    expect((await errorOf(admin.call("test_backup_connection", { request: SETTINGS }))).code).toBe(ErrorCode.CONFLICT);
    await settle(admin);

    const progress = admin.events.filter((e) => e.event === "BACKUP_PROGRESS").map((e) => e.data as Record<string, number>);
    const percents = progress.map((p) => p.overallPercent).filter((p) => p !== undefined);
    expect(percents).toEqual([...percents].sort((a, b) => a - b));
    expect(percents.at(-1)).toBe(100);
    expect(progress.some((p) => p.bytesSent > 0 && p.bytesSent < 48 * 1024 * 1024 && p.speedBytesPerSec > 0)).toBe(true);
    expect(await admin.call("get_backup_status")).toMatchObject({
      running: false,
      lastStatus: "ok",
      localCopyStatus: "ok",
      bytesSent: 48 * 1024 * 1024,
      remoteFile: expect.stringMatching(/^~\/backups\/velk-backup-\d{8}T\d{6}\.tar\.gz$/),
    });

    const seqs = (await admin.call("get_backup_logs", { limit: 300 })).map((entry: { seq: number }) => entry.seq);
    expect(seqs.every((seq: number, i: number) => i === 0 || seq > seqs[i - 1])).toBe(true);
    expect((await admin.call("get_backup_logs", { limit: 2 })).map((e: { seq: number }) => e.seq)).toEqual(seqs.slice(-2));

    const everything = JSON.stringify([admin.events, admin.replies, lines]);
    for (const secret of Object.values(SECRETS)) expect(everything).not.toContain(secret);
  });

  it("keeps seq rising after the log is cleared", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("run_backup_now", { request: { ...SETTINGS, enabled: false } });
    const first = await settle(admin);
    await admin.call("clear_backup_logs");
    expect(await admin.call("get_backup_logs", { limit: 300 })).toEqual([]);
    admin.events.length = 0;
    await admin.call("run_backup_now");
    const second = await settle(admin);
    expect(second[0].seq).toBeGreaterThan(first.at(-1)!.seq);
    expect(second.at(-1)?.message).toBe("SFTP upload is disabled; local copy only");
  });

  it("waits at its step while held, and goes on to its end once let go", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("clear_backup_logs");
    ctx.server().hooks.backup.hold(true);
    try {
      await admin.call("run_backup_now", { request: { ...SETTINGS, enabled: false } });
      // Round trips enough for every step of an unheld run at no delay.
      for (let i = 0; i < 5; i++) expect(await admin.call("get_backup_logs", { limit: 300 })).toEqual([]);
      expect(await admin.call("get_backup_status")).toMatchObject({ running: true, phase: "archive" });
    } finally {
      ctx.server().hooks.backup.hold(false);
    }
    const log = await settle(admin);
    expect(log.map((entry) => entry.message).at(-1)).toBe("SFTP upload is disabled; local copy only");
    expect(await admin.call("get_backup_status")).toMatchObject({ running: false, lastStatus: "ok" });
  });
});

describe("general settings", () => {
  it("keep the sales-cash days from 1 to 365 and the offered date formats only", async () => {
    const admin = await ctx.signIn(ADMIN);
    const save = (key: string, value: string) => admin.call("save_app_setting", { key, request: { value } });
    await save("maxSalesCashDateDays", "365");
    await save("dateFormat", "yyyy-MM-dd");
    const refused: [string, string][] = [
      ["maxSalesCashDateDays", "0"],
      ["maxSalesCashDateDays", "366"],
      ["maxSalesCashDateDays", "3.5"],
      ["maxSalesCashDateDays", ""],
      ["dateFormat", "MM/dd/yyyy"],
    ];
    for (const [key, value] of refused) {
      expect({ key, value, code: (await errorOf(save(key, value))).code }).toEqual({ key, value, code: ErrorCode.INVALID_PARAMS });
    }
    expect(await admin.call("get_app_setting", { key: "maxSalesCashDateDays" })).toMatchObject({ value: "365" });
    expect(await admin.call("get_app_setting", { key: "dateFormat" })).toMatchObject({ value: "yyyy-MM-dd" });
  });
});
