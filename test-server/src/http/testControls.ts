// The test controls under POST /__test/<name> (only when the server runs with
// test hooks): each reads a JSON object and changes what the server does next.
// A control answers 204, or 200 with the JSON it returns; one that throws
// answers 400 with its message.
import type { Backend, ReplyRule, UpdateAnnouncement } from "../backend.ts";
import { backupControl } from "../commands/backup.ts";
import {
  alertPaymentActions,
  raiseActionItem,
  readActionItemInput,
  readNotificationInput,
  readPaymentAlerts,
  sendNotification,
} from "../commands/notifications.ts";
import { reminderControl } from "../commands/reminders.ts";
import { tallyControl } from "../commands/tallyControl.ts";
import { announceUpdate, announcementOfDownload, readAnnouncement } from "../commands/updates.ts";
import type { HeldDownloads } from "../heldDownloads.ts";
import { seedStatements, type StatementSeed } from "../statements/seed.ts";

type Body = Record<string, unknown>;

/** What a control returns: nothing (204) or a body answered as JSON (200). */
type Control = (body: Body) => object | void;

export interface TestControlOptions {
  backend: Backend;
  heldDownloads: HeldDownloads;
  /** Folder of installers served under /downloads/, or null. */
  downloadsDir: string | null;
}

export function testControls({ backend, heldDownloads, downloadsDir }: TestControlOptions): Record<string, Control> {
  /**
   * The announcement a test makes: `announcement` (an object, or null to
   * withdraw it), or `fileName` and `version` (and `platform`) of an installer
   * in the downloads folder, whose size and digest are read from the file.
   */
  function updateOfTest(body: Body): UpdateAnnouncement | null {
    if (!("fileName" in body)) return readAnnouncement(body.announcement);
    if (!downloadsDir) throw new Error("The server serves no downloads folder");
    if (typeof body.fileName !== "string" || typeof body.version !== "string") {
      throw new Error("fileName and version must be texts");
    }
    const platform = typeof body.platform === "string" ? body.platform : undefined;
    return announcementOfDownload(downloadsDir, body.fileName, body.version, platform);
  }

  return {
    push: (body) => {
      if (typeof body.event !== "string") throw new Error("event must be a text");
      backend.push(body.event, body.data ?? null);
    },
    "close-connections": (body) =>
      backend.closeConnections({
        terminate: body.terminate === true,
        code: typeof body.code === "number" ? body.code : undefined,
      }),
    "refuse-auth": (body) => {
      backend.authRefusal =
        body.mode === "error"
          ? { mode: "error", message: typeof body.message === "string" ? body.message : "Authentication refused" }
          : body.mode === "unauthenticated"
            ? { mode: "unauthenticated" }
            : null;
    },
    "reply-rule": (body) => {
      backend.addReplyRule(body as unknown as ReplyRule);
    },
    "clear-reply-rules": () => backend.clearReplyRules(),
    "fail-uploads": (body) => {
      backend.failingUploads = typeof body.times === "number" && body.times >= 0 ? Math.floor(body.times) : 1;
    },
    update: (body) => announceUpdate(backend, updateOfTest(body)),
    tally: (body) => tallyControl(backend, body),
    statements: (body) => {
      const seeded = seedStatements(backend, body as StatementSeed);
      return { importBatchId: seeded.importBatchId, ids: seeded.lines.map((line) => line.id) };
    },
    downloads: (body) => heldDownloads.control(body),
    backup: (body) => backupControl(backend, body),
    reminders: (body) => reminderControl(backend, body),
    notification: (body) => sendNotification(backend, readNotificationInput(body)),
    "action-item": (body) => {
      raiseActionItem(backend, readActionItemInput(body));
    },
    "payment-alert": (body) => alertPaymentActions(backend, readPaymentAlerts(body)),
  };
}
