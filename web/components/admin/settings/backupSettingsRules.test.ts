import { describe, expect, it } from "vitest";
import {
  BACKUP_TIME_ERROR,
  DEFAULT_BACKUP_FORM,
  NO_STORED_SECRETS,
  NO_TYPED_SECRETS,
  backupFieldErrors,
  buildTestRequest,
  buildWrittenSettings,
  formOfSettings,
  hasTypedSecrets,
  isValidBackupTime,
  scheduleOfTime,
  settingsAfterSave,
  settingsAfterTest,
  settingsAfterWrite,
  storedAfterSave,
  storedSecretsOf,
  timeOfSchedule,
  secretsAfterSave,
  withChangedFields,
  type BackupForm,
  type TypedSecrets,
} from "./backupSettingsRules";

const FORM: BackupForm = {
  ...DEFAULT_BACKUP_FORM,
  enabled: true,
  backupTime: "02:30",
  sftpHost: " backup.example.net ",
  sftpPort: "2222",
  sftpUser: " velk ",
  sftpDir: " ~/backups ",
};

const typed = (secrets: Partial<TypedSecrets>) => ({ ...NO_TYPED_SECRETS, ...secrets });

describe("backup time", () => {
  it.each([
    ["00:00", true],
    ["03:00", true],
    ["23:59", true],
    ["24:00", false],
    ["23:60", false],
    ["3:00", false],
    ["03:0", false],
    ["03-00", false],
    ["0 3 * * *", false],
    ["", false],
    [" 03:00", false],
  ])("%j is valid: %s", (time, valid) => {
    expect(isValidBackupTime(time)).toBe(valid);
  });

  it.each([
    ["03:00", "0 3 * * *"],
    ["23:59", "59 23 * * *"],
    ["00:05", "5 0 * * *"],
  ])("%s runs as %s and reads back", (time, schedule) => {
    expect(scheduleOfTime(time)).toBe(schedule);
    expect(timeOfSchedule(schedule)).toBe(time);
  });

  it.each(["0 3 * * 1", "*/15 * * * *", "0 24 * * *", "nonsense"])("the schedule %j shows as stored", (schedule) => {
    expect(timeOfSchedule(schedule)).toBe(schedule);
    expect(backupFieldErrors({ ...FORM, backupTime: timeOfSchedule(schedule) }).backupTime).toBe(BACKUP_TIME_ERROR);
  });
});

describe("the form of the server's settings", () => {
  it("shows numbers as text and keeps the page defaults for what is missing", () => {
    expect(
      formOfSettings({
        enabled: true,
        schedule: "15 1 * * *",
        sftpPort: 2022,
        retentionSftpDays: 7,
        authKind: "key",
        hasPassword: true,
      }),
    ).toEqual({
      ...DEFAULT_BACKUP_FORM,
      enabled: true,
      backupTime: "01:15",
      sftpPort: "2022",
      retentionSftpDays: "7",
      authKind: "key",
    });
    expect(formOfSettings({})).toEqual(DEFAULT_BACKUP_FORM);
  });
});

describe("written settings of a save or a run", () => {
  it.each([
    [
      "local retention first, even with a wrong port",
      { retentionLocalDays: "0", sftpPort: "70000" },
      "Local retention must be at least 1 day",
    ],
    ["an empty local retention", { retentionLocalDays: "" }, "Local retention must be at least 1 day"],
    ["SFTP retention", { retentionSftpDays: "abc" }, "SFTP retention must be at least 1 day"],
    ["a port above 65535", { sftpPort: "70000" }, "Invalid SFTP port"],
    ["an empty port", { sftpPort: "" }, "Invalid SFTP port"],
    ["a port of 0", { sftpPort: "0" }, "Invalid SFTP port"],
    ["an unreadable time", { backupTime: "25:00" }, BACKUP_TIME_ERROR],
  ])("refuse %s", (_case, change, error) => {
    expect(buildWrittenSettings({ ...FORM, ...change }, NO_TYPED_SECRETS)).toEqual({ error });
    expect(Object.values(backupFieldErrors({ ...FORM, ...change }))).toContain(error);
  });

  it("carry the ten fields trimmed and read, and no secret that was not typed", () => {
    expect(buildWrittenSettings({ ...FORM, retentionLocalDays: "3.5" }, NO_TYPED_SECRETS)).toEqual({
      request: {
        enabled: true,
        schedule: "30 2 * * *",
        retentionLocalDays: 3,
        retentionSftpDays: 30,
        sftpHost: "backup.example.net",
        sftpPort: 2222,
        sftpUser: "velk",
        sftpDir: "~/backups",
        authKind: "password",
        allowLegacySshRsa: false,
      },
    });
  });

  it.each([
    ["a password as typed", { password: " pw " }, { password: " pw " }],
    ["a key trimmed", { privateKey: "\n KEY \n" }, { privateKey: "KEY" }],
    ["a key of blanks not at all", { privateKey: "  \n" }, {}],
    ["a passphrase as typed", { keyPassphrase: " p" }, { keyPassphrase: " p" }],
    [
      "all three, whatever the kind",
      { password: "a", privateKey: "b", keyPassphrase: "c" },
      { password: "a", privateKey: "b", keyPassphrase: "c" },
    ],
  ])("send %s", (_case, secrets, sent) => {
    const { request } = buildWrittenSettings(FORM, typed(secrets));
    const shown = Object.fromEntries(
      ["password", "privateKey", "keyPassphrase"].filter((key) => request && key in request).map((key) => [key, request![key]]),
    );
    expect(shown).toEqual(sent);
  });
});

describe("connection test request", () => {
  it.each([
    ["host", { sftpHost: "  " }, {}, "Enter the SFTP host before testing"],
    ["port", { sftpPort: " " }, {}, "Enter the SFTP port before testing"],
    ["user", { sftpUser: "" }, {}, "Enter the SFTP user before testing"],
    ["directory", { sftpDir: "" }, {}, "Enter the SFTP directory before testing"],
    ["password (a stored one does not count)", {}, {}, "Enter the SFTP password before testing"],
    [
      "private key",
      { authKind: "key" as const },
      { password: "pw", privateKey: " \n" },
      "Enter the SFTP private key before testing",
    ],
    ["a port out of range", { sftpPort: "70000" }, { password: "pw" }, "Invalid SFTP port"],
  ])("asks for the %s", (_case, change, secrets, error) => {
    expect(buildTestRequest({ ...FORM, ...change }, typed(secrets))).toEqual({ error });
  });

  it("carries the connection, all three secrets, and no schedule or retention", () => {
    expect(buildTestRequest({ ...FORM, authKind: "key", sftpPort: "22x" }, typed({ privateKey: " KEY\n" }))).toEqual({
      request: {
        enabled: true,
        sftpHost: "backup.example.net",
        sftpPort: 22,
        sftpUser: "velk",
        sftpDir: "~/backups",
        authKind: "key",
        allowLegacySshRsa: false,
        password: "",
        privateKey: "KEY",
        keyPassphrase: "",
      },
    });
  });
});

describe("after a save", () => {
  const pinned = { ...NO_STORED_SECRETS, hasPrivateKey: true, hostKeySha256: "SHA256:abc", hostKeyEndpoint: "h:22" };

  it.each([
    ["the same endpoint keeps the key", { sftpHost: "h", sftpPort: 22 }, pinned],
    [
      "a new port drops the key",
      { sftpHost: "h", sftpPort: 2222 },
      { ...pinned, hostKeySha256: "", hostKeyEndpoint: "h:2222" },
    ],
    [
      "a sent password counts as stored, a stored key stays",
      { sftpHost: "h", sftpPort: 22, password: "x" },
      { ...pinned, hasPassword: true },
    ],
  ])("%s", (_case, sent, stored) => {
    expect(storedAfterSave(pinned, sent)).toEqual(stored);
  });
});

describe("typed secrets", () => {
  it.each([
    ["none typed", NO_TYPED_SECRETS, false],
    ["a password typed", typed({ password: "p" }), true],
    ["a passphrase typed", typed({ keyPassphrase: "p" }), true],
    ["a key of blanks typed", typed({ privateKey: " " }), true],
  ])("%s: unsaved %s", (_case, secrets, unsaved) => {
    expect(hasTypedSecrets(secrets)).toBe(unsaved);
  });

  const sent = typed({ password: "pw", keyPassphrase: "pp" });
  it.each([
    ["those sent are emptied", sent, NO_TYPED_SECRETS],
    ["one typed again while the save ran stays", { ...sent, password: "pw2" }, typed({ password: "pw2" })],
    ["one typed first while the save ran stays", { ...sent, privateKey: "KEY" }, typed({ privateKey: "KEY" })],
    ["one emptied while the save ran stays empty", { ...sent, keyPassphrase: "" }, NO_TYPED_SECRETS],
  ])("after a save, %s", (_case, now, left) => {
    expect(secretsAfterSave(now, sent)).toEqual(left);
  });
});

describe("fields left alone", () => {
  const held = { ...FORM };
  const server = { ...FORM, backupTime: "01:15", sftpHost: "new.example.net", retentionLocalDays: "7" };
  it.each([
    ["nothing changed: the server's values", held, [], server],
    [
      "a changed field wins, the rest come from the server",
      { ...held, retentionLocalDays: "9" },
      ["retentionLocalDays"],
      { ...server, retentionLocalDays: "9" },
    ],
    ["a field changed to what the server holds stays", { ...held, sftpHost: "new.example.net" }, ["sftpHost"], server],
    [
      "a changed flag and kind win",
      { ...held, enabled: false, authKind: "key" as const },
      ["enabled", "authKind"],
      { ...server, enabled: false, authKind: "key" as const },
    ],
  ] as const)("%s", (_case, form, changed, written) => {
    expect(withChangedFields(form, changed, server)).toEqual(written);
  });
});

describe("what the server holds after a write", () => {
  // The server's copy before: a pinned key for b.example:22, a stored password, retentions of its own.
  const before = {
    enabled: false,
    schedule: "30 2 * * *",
    retentionLocalDays: 9,
    retentionSftpDays: 30,
    sftpHost: "b.example",
    sftpPort: 22,
    sftpUser: "old",
    sftpDir: "~/old",
    authKind: "password",
    allowLegacySshRsa: false,
    hasPassword: true,
    hostKeySha256: "SHA256:abc",
    hostKeyEndpoint: "b.example:22",
  };
  const tested = { ...FORM, sftpHost: "a.example", sftpPort: "22", authKind: "key" as const, backupTime: "05:00" };
  const key = typed({ privateKey: "KEY" });
  const written = (built: { request?: Record<string, unknown> }) => built.request!;

  it.each([
    [
      "a test stores the tested connection, the schedule and retentions as before",
      settingsAfterTest(before, written(buildTestRequest(tested, key))),
      {
        ...tested,
        sftpHost: "a.example",
        sftpUser: "velk",
        sftpDir: "~/backups",
        backupTime: "02:30",
        retentionLocalDays: "9",
      },
      storedSecretsOf(before),
    ],
    [
      "a run stores its fields; what is known of the secrets stays",
      settingsAfterWrite(before, written(buildWrittenSettings(tested, key))),
      { ...tested, sftpHost: "a.example", sftpUser: "velk", sftpDir: "~/backups" },
      storedSecretsOf(before),
    ],
    [
      "a save stores its fields and the key sent; the new host drops the pinned key",
      settingsAfterSave(before, written(buildWrittenSettings(tested, key))),
      { ...tested, sftpHost: "a.example", sftpUser: "velk", sftpDir: "~/backups" },
      { ...storedSecretsOf(before), hasPrivateKey: true, hostKeySha256: "", hostKeyEndpoint: "a.example:22" },
    ],
  ])("%s", (_case, after, form, stored) => {
    expect(formOfSettings(after)).toEqual(form);
    expect(storedSecretsOf(after)).toEqual(stored);
    // A secret sent never joins the copy the page keeps.
    expect(Object.keys(after)).not.toContain("privateKey");
    // Typing the first host again is a change written over what the server now holds.
    const held = formOfSettings(after);
    expect(withChangedFields({ ...held, sftpHost: "b.example" }, ["sftpHost"], held).sftpHost).toBe("b.example");
  });

  it("a save with nothing read before starts from what it sent", () => {
    const after = settingsAfterSave(null, written(buildWrittenSettings(tested, typed({ password: "pw" }))));
    expect(formOfSettings(after)).toEqual({ ...tested, sftpHost: "a.example", sftpUser: "velk", sftpDir: "~/backups" });
    expect(storedSecretsOf(after)).toEqual({ ...NO_STORED_SECRETS, hasPassword: true, hostKeyEndpoint: "a.example:22" });
    expect(Object.keys(after)).not.toContain("password");
  });
});
