// Scheduled backup: its settings (the secrets are kept but never answered,
// only whether each is set; their reading is in `backupSettings.ts`), a
// simulated run and SFTP connection test that report through
// `BACKUP_PROGRESS` and `BACKUP_LOG`, the status and the log.
// Nothing here ever writes a secret to a log line or an event.
import type { Backend } from "../backend.ts";
import { CHANGE_KEYS, adminOnly, type CommandTable } from "../context.ts";
import { Params } from "../params.ts";
import { conflict, invalidParams, isPlainObject } from "../protocol.ts";
import {
  DEFAULT_BACKUP_CONFIG,
  endpointOf,
  hostKeyOf,
  nextDailyRun,
  readConfig,
  readSecrets,
  startStatus,
  type BackupConfig,
  type BackupLogEntry,
  type BackupStatus,
  type SecretKey,
} from "./backupSettings.ts";

/** Entries kept in the server's log; older ones are dropped. */
const LOG_LIMIT = 1000;
/** Size of the simulated archive. */
const ARCHIVE_BYTES = 48 * 1024 * 1024;
/** Progress reports during the simulated upload. */
const UPLOAD_STEPS = 4;

/** One step of a run: what it changes in the status and what it logs. */
type Step = () => void;

/** The backup machinery of one server: settings, secrets, the pinned host key, status, log and the simulated runs. */
export class BackupMachine {
  config: BackupConfig = { ...DEFAULT_BACKUP_CONFIG };
  private secrets: Partial<Record<SecretKey, string>> = {};
  hostKeySha256 = "";
  hostKeyEndpoint = "";
  status: BackupStatus = startStatus();
  log: BackupLogEntry[] = [];
  private seq = 0;
  /** Time between the simulated steps of a run or test. */
  stepMs = 250;
  /** When set, the simulated SFTP server refuses every connection with this text. */
  connectionFailure: string | null = null;
  private timer: NodeJS.Timeout | null = null;
  /** While set, a run or test waits before its next step until the hold is let go. */
  private held = false;
  private heldStep: (() => void) | null = null;

  constructor(private readonly backend: Backend) {
    this.status.nextRunAt = this.nextRun();
  }

  private now = () => new Date(this.backend.clock());

  private nextRun(): string | null {
    return nextDailyRun(this.config.schedule, this.now())?.toISOString() ?? null;
  }

  /** What `get_backup_settings` answers: never a secret, only whether each is stored. */
  wireSettings() {
    return {
      ...this.config,
      hasPassword: Boolean(this.secrets.password),
      hasPrivateKey: Boolean(this.secrets.privateKey),
      hasKeyPassphrase: Boolean(this.secrets.keyPassphrase),
      hostKeySha256: this.hostKeySha256,
      hostKeyEndpoint: this.hostKeyEndpoint,
    };
  }

  /** Stores the settings and the secrets the request carries; a new endpoint drops the pinned host key. */
  save(request: Record<string, unknown>, only?: readonly (keyof BackupConfig)[]): void {
    const picked = only ? Object.fromEntries(only.filter((key) => key in request).map((key) => [key, request[key]])) : request;
    const config = readConfig(picked, this.config);
    const secrets = readSecrets(request);
    this.config = config;
    Object.assign(this.secrets, secrets);
    if (this.hostKeyEndpoint !== "" && this.hostKeyEndpoint !== endpointOf(config)) {
      this.hostKeySha256 = "";
      this.hostKeyEndpoint = "";
    }
    this.update({ nextRunAt: this.nextRun() });
  }

  clearLog(): void {
    this.log = [];
  }

  logsTail(limit: number): BackupLogEntry[] {
    return this.log.slice(-limit);
  }

  stop(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.heldStep = null;
  }

  /** Holds a run or test before its next step, or lets it go on from the step it waits at. */
  hold(on: boolean): void {
    this.held = on;
    const step = on ? null : this.heldStep;
    this.heldStep = null;
    step?.();
  }

  private update(change: Partial<BackupStatus>): void {
    Object.assign(this.status, change);
    this.backend.pushWhere("BACKUP_PROGRESS", change, (user) => user.role === "ADMIN");
  }

  private write(phase: string, level: BackupLogEntry["level"], message: string): void {
    this.seq += 1;
    const entry: BackupLogEntry = { seq: this.seq, timestamp: this.now().toISOString(), phase, level, message };
    this.log.push(entry);
    if (this.log.length > LOG_LIMIT) this.log.splice(0, this.log.length - LOG_LIMIT);
    this.backend.pushWhere("BACKUP_LOG", entry, (user) => user.role === "ADMIN");
  }

  /** Runs the steps one after another, `stepMs` apart. */
  private play(steps: Step[]): void {
    const next = (index: number) => {
      this.timer = null;
      if (index >= steps.length) return;
      if (this.held) {
        this.heldStep = () => next(index);
        return;
      }
      steps[index]();
      this.timer = setTimeout(() => next(index + 1), this.stepMs);
    };
    this.timer = setTimeout(() => next(0), 0);
  }

  private refuseWhileRunning(): void {
    if (this.status.running) throw conflict("A backup or test is already running");
  }

  /** Whether the secret the chosen authentication needs is stored. */
  private hasCredential(): boolean {
    return this.config.authKind === "password" ? Boolean(this.secrets.password) : Boolean(this.secrets.privateKey);
  }

  private finish(lastStatus: string, error: string | null): void {
    this.update({
      running: false,
      phase: "idle",
      speedBytesPerSec: 0,
      etaSeconds: null,
      lastRunAt: this.now().toISOString(),
      lastStatus,
      lastError: error,
      nextRunAt: this.nextRun(),
    });
  }

  private fail(phase: string, error: string): void {
    this.write(phase, "error", error);
    this.finish("failed", error);
  }

  /** Starts a run: archive, copy to the host share, then (when enabled) the upload to the pinned SFTP server. */
  runNow(): void {
    this.refuseWhileRunning();
    const config = this.config;
    const stamp = this.now().toISOString().replace(/[-:]/g, "").replace(/\..*$/, "");
    const archive = `velk-backup-${stamp}.tar.gz`;
    this.update({
      running: true,
      phase: "archive",
      overallPercent: 0,
      bytesSent: 0,
      bytesTotal: 0,
      speedBytesPerSec: 0,
      etaSeconds: null,
      lastError: null,
      localCopyStatus: null,
      localFile: null,
      remoteFile: null,
    });
    const steps: Step[] = [
      () => this.write("archive", "info", "Archiving the database and attachments"),
      () => {
        this.update({ phase: "local-copy", overallPercent: 30 });
        this.write("archive", "info", `Archive ${archive} written`);
      },
      () => {
        this.update({ overallPercent: 40, localCopyStatus: "ok", localFile: archive });
        this.write("local-copy", "info", `Copied to the host share; keeping ${config.retentionLocalDays} days`);
      },
    ];
    if (!config.enabled) {
      steps.push(() => {
        this.update({ overallPercent: 100 });
        this.write("done", "info", "SFTP upload is disabled; local copy only");
        this.finish("ok", null);
      });
      this.play(steps);
      return;
    }
    steps.push(() => {
      this.update({ phase: "connect" });
      this.write("connect", "info", `Connecting to ${endpointOf(config)} as ${config.sftpUser}`);
    });
    steps.push(() => {
      if (this.connectionFailure !== null) return this.fail("connect", this.connectionFailure);
      if (this.hostKeySha256 === "" || this.hostKeyEndpoint !== endpointOf(config)) {
        return this.fail("connect", "The SFTP host key is not verified yet; run Test SFTP first");
      }
      if (!this.hasCredential()) return this.fail("connect", `No SFTP ${config.authKind === "key" ? "private key" : "password"} is stored`);
      this.update({ phase: "upload", bytesTotal: ARCHIVE_BYTES });
      this.write("upload", "info", `Uploading to ${config.sftpDir}/${archive}`);
      this.upload(steps, archive);
    });
    this.play(steps);
  }

  /** Appends the upload steps to a run in progress. */
  private upload(steps: Step[], archive: string): void {
    const speed = ARCHIVE_BYTES / (UPLOAD_STEPS * Math.max(this.stepMs, 1) / 1000);
    for (let step = 1; step <= UPLOAD_STEPS; step++) {
      steps.push(() => {
        const sent = Math.round((ARCHIVE_BYTES * step) / UPLOAD_STEPS);
        this.update({
          bytesSent: sent,
          speedBytesPerSec: speed,
          etaSeconds: (ARCHIVE_BYTES - sent) / speed,
          overallPercent: 40 + (55 * step) / UPLOAD_STEPS,
        });
      });
    }
    steps.push(() => {
      const remote = `${this.config.sftpDir}/${archive}`;
      this.update({ remoteFile: remote, overallPercent: 100 });
      this.write("done", "info", `Uploaded ${remote}; keeping ${this.config.retentionSftpDays} days on the SFTP server`);
      this.finish("ok", null);
    });
  }

  /** Tests the stored connection: connect, check the host key (pinning it the first time) and sign in. */
  test(): void {
    this.refuseWhileRunning();
    const config = this.config;
    const endpoint = endpointOf(config);
    // The status moves through the test's phases as a run's does; the last
    // status stays the previous result until the test ends.
    this.update({ running: true, phase: "connect", overallPercent: 0, lastError: null });
    this.play([
      () => this.write("test", "info", `Connecting to ${endpoint} as ${config.sftpUser}`),
      () => {
        if (this.connectionFailure !== null) return this.fail("test", this.connectionFailure);
        this.update({ phase: "host-key", overallPercent: 30 });
        const key = hostKeyOf(endpoint);
        if (this.hostKeySha256 !== "" && this.hostKeyEndpoint === endpoint && this.hostKeySha256 !== key) {
          return this.fail("test", "The SFTP server presented a different host key");
        }
        this.update({ overallPercent: 50 });
        this.write("test", "info", `Host key ${key}`);
      },
      () => {
        if (!this.status.running) return;
        this.update({ phase: "sign-in", overallPercent: 70 });
        if (!this.hasCredential()) return this.fail("test", "Authentication failed");
        if (this.hostKeySha256 === "") {
          this.hostKeySha256 = hostKeyOf(endpoint);
          this.hostKeyEndpoint = endpoint;
          this.write("test", "info", "Host key pinned");
        }
        this.write("test", "info", `Signed in; ${config.sftpDir} is writable`);
        this.update({ overallPercent: 100 });
        this.finish("test-ok", null);
      },
    ]);
  }
}

const machines = new WeakMap<Backend, BackupMachine>();

export function backupOf(backend: Backend): BackupMachine {
  let found = machines.get(backend);
  if (!found) {
    found = new BackupMachine(backend);
    machines.set(backend, found);
  }
  return found;
}

/** The connection details a test saves before it connects: no schedule and no retention. */
const CONNECTION_KEYS: readonly (keyof BackupConfig)[] = [
  "enabled",
  "sftpHost",
  "sftpPort",
  "sftpUser",
  "sftpDir",
  "authKind",
  "allowLegacySshRsa",
];

const optionalRequest = (p: Params) => (isPlainObject(p.raw.request) ? p.raw.request : null);

export const backupCommands: CommandTable = {
  get_backup_settings: adminOnly((_p, ctx) => backupOf(ctx.backend).wireSettings()),

  save_backup_settings: adminOnly((p, ctx) => {
    backupOf(ctx.backend).save(p.obj("request"));
    ctx.dataChanged({ key: CHANGE_KEYS.backup });
    return null;
  }),

  // A run or a test stores the settings it carries first (a test only the connection's).
  run_backup_now: adminOnly((p, ctx) => {
    const machine = backupOf(ctx.backend);
    const request = optionalRequest(p);
    if (machine.status.running) throw conflict("A backup or test is already running");
    if (request) {
      machine.save(request);
      ctx.dataChanged({ key: CHANGE_KEYS.backup });
    }
    machine.runNow();
    return { started: true };
  }),

  test_backup_connection: adminOnly((p, ctx) => {
    const machine = backupOf(ctx.backend);
    const request = optionalRequest(p);
    if (machine.status.running) throw conflict("A backup or test is already running");
    if (request) {
      machine.save(request, CONNECTION_KEYS);
      ctx.dataChanged({ key: CHANGE_KEYS.backup });
    }
    machine.test();
    return { started: true };
  }),

  get_backup_status: adminOnly((_p, ctx) => backupOf(ctx.backend).status),

  get_backup_logs: adminOnly((p, ctx) => {
    const limit = p.optInt("limit", 300);
    if (limit < 1) throw invalidParams("limit must be at least 1");
    return backupOf(ctx.backend).logsTail(Math.min(limit, LOG_LIMIT));
  }),

  clear_backup_logs: adminOnly((_p, ctx) => {
    backupOf(ctx.backend).clearLog();
    return null;
  }),
};

/** The `/__test/backup` control: `stepMs` (a whole number of milliseconds) and `failConnection` (a text, or null). */
export function backupControl(backend: Backend, body: Record<string, unknown>): void {
  const machine = backupOf(backend);
  if (body.stepMs !== undefined) {
    if (typeof body.stepMs !== "number" || !Number.isInteger(body.stepMs) || body.stepMs < 0) {
      throw new Error("stepMs must be a whole number of milliseconds");
    }
    machine.stepMs = body.stepMs;
  }
  if (body.failConnection !== undefined) {
    if (body.failConnection !== null && typeof body.failConnection !== "string") {
      throw new Error("failConnection must be a text or null");
    }
    machine.connectionFailure = body.failConnection;
  }
}
