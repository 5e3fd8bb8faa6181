import { describe, expect, it } from "vitest";
import type { AuditLogEntry } from "@/lib/types";
import {
  activityEntryKey,
  activityRecordLabel,
  activitySubtitle,
  appendPage,
  batchActivityTime,
  batchSummary,
  canUndoEntry,
  entityTypeOfChange,
  groupActivityBatches,
  mergeLiveEntries,
  newEntryIds,
  relativeActivityTime,
} from "./activityRules";
import { unseenBadgeText } from "./unseenActivity";

let counter = 0;
function entry(fields: Partial<AuditLogEntry> = {}): AuditLogEntry {
  counter += 1;
  return {
    id: `e${counter}`,
    entityType: "BANK_PAYMENT",
    entityId: `rec-${counter}`,
    action: "UPDATE",
    diff: null,
    changedBy: "Pia",
    createdAt: "2025-03-07T10:00:00.000Z",
    isUndone: false,
    batchId: null,
    ...fields,
  };
}

const ids = (list: readonly AuditLogEntry[]) => list.map((e) => e.id);

describe("merging live updates and pages", () => {
  it("puts fetched entries not yet shown in front, matching by id, so two entries of one second both stay", () => {
    const shown = entry({ id: "a", entityId: "r", createdAt: "2025-03-07T10:00:00.100Z" });
    const sameSecond = entry({ id: "b", entityId: "r", createdAt: "2025-03-07T10:00:00.900Z" });
    const newer = entry({ id: "c" });
    expect(ids(mergeLiveEntries([shown], [newer, sameSecond, shown]))).toEqual(["c", "b", "a"]);
  });

  it("matches entries without an id by their time-and-record key", () => {
    const shown = entry({ id: "", entityId: "r", createdAt: "2025-03-07T10:00:00.100Z" });
    const again = entry({ id: "", entityId: "r", createdAt: "2025-03-07T10:00:00.800Z" });
    const other = entry({ id: "", entityId: "r", createdAt: "2025-03-07T10:00:01.000Z" });
    const merged = mergeLiveEntries([shown], [other, again]);
    expect(merged).toEqual([other, shown]);
    expect(activityEntryKey(shown)).toBe(`BANK_PAYMENT:r:UPDATE:${Date.UTC(2025, 2, 7, 10, 0, 0) / 1000}`);
  });

  it("keeps the list when nothing fetched is new, and appends only unseen entries of a further page", () => {
    const [a, b, c] = [entry(), entry(), entry()];
    expect(mergeLiveEntries([a, b], [a])).toEqual([a, b]);
    expect(ids(appendPage([a, b], [b, c]))).toEqual([a.id, b.id, c.id]);
  });

  it("marks as new only entries neither in the previous list nor seen since the last reload", () => {
    const [a, b, c] = [entry(), entry(), entry()];
    expect(newEntryIds([c, b, a], [a], new Set([b.id]))).toEqual([c.id]);
  });
});

describe("groupActivityBatches", () => {
  const batch = (batchId: string, action: string, n: number) =>
    Array.from({ length: n }, () => entry({ batchId, action, entityType: "BANK_PAYMENT" }));

  it.each([
    {
      name: "five deletions of one batch next to each other",
      list: () => batch("b1", "DELETE", 5),
      shape: ["batch:5"],
      text: "deleted 5 Payments",
    },
    {
      name: "one deletion whose batch partner is elsewhere in the list",
      list: () => {
        const [first, second] = batch("b2", "DELETE", 2);
        return [first, entry(), second];
      },
      shape: ["batch:1", "entry", "batch:1"],
      text: "deleted 1 Payment",
    },
    { name: "a batch of updates", list: () => batch("b3", "UPDATE", 3), shape: ["entry", "entry", "entry"], text: null },
    { name: "a lone entry of a batch", list: () => batch("b4", "CREATE", 1), shape: ["entry"], text: null },
    {
      name: "a statement import",
      list: () => batch("b5", "CREATE", 3).map((e) => ({ ...e, entityType: "BANK_STATEMENT" })),
      shape: ["batch:3"],
      text: "imported 3 statement lines",
    },
    { name: "a reconciliation", list: () => batch("b6", "RECONCILE", 2), shape: ["batch:2"], text: "reconciled 2 entries" },
  ])("$name", ({ list, shape, text }) => {
    const items = groupActivityBatches(list());
    expect(items.map((item) => (item.kind === "entry" ? "entry" : `batch:${item.batch.members.length}`))).toEqual(shape);
    const first = items[0];
    if (text !== null && first.kind === "batch") expect(batchSummary(first.batch)).toBe(text);
  });
});

describe("entry labels", () => {
  it.each([
    [{ snapshot: null, entityId: "1234567890" }, "12345678"],
    [{ snapshot: { favoredTo: "Gulf Logistics" }, entityId: "x" }, "Gulf Logistics"],
    [{ snapshot: { entry: { party: "Buyer" }, favoredTo: "Outer" }, entityId: "x" }, "Buyer"],
    [{ snapshot: { favoredTo: "", description: "Freight" }, entityId: "x" }, "Freight"],
    [{ snapshot: { slNo: 17 }, entityId: "x" }, "17"],
    [{ snapshot: { amount: 5 }, entityId: "abcdefghij" }, "abcdefgh"],
  ])("names the record of %j as %s", (fields, label) => {
    expect(activityRecordLabel(fields as Pick<AuditLogEntry, "entityId" | "snapshot">)).toBe(label);
  });

  it.each([
    ["UPDATE", false, true],
    ["UPDATE", true, false],
    ["UNDO", false, false],
    ["REDO", false, false],
    ["TALLY_ENTRY", false, false],
    ["DOCUMENT_ADD", false, true],
  ])("offers undo for %s (undone %s): %s", (action, isUndone, offered) => {
    expect(canUndoEntry({ action, isUndone })).toBe(offered);
  });

  it.each([
    ["BankPayment", "BANK_PAYMENT"],
    ["BankReceipt", "BANK_RECEIPT"],
    ["BankDailyDeposit", "BANK_DEPOSIT"],
    ["BankStatement", "BANK_STATEMENT"],
    ["TallyLedger", "TallyLedger"],
    [undefined, ""],
  ])("maps the change type %s to %s", (type, entityType) => {
    expect(entityTypeOfChange(type)).toBe(entityType);
  });

  it.each([
    [0, "Real-time activity log"],
    [1, "1 action recorded"],
    [31, "31 actions recorded"],
  ])("subtitles a total of %i as %s", (total, text) => {
    expect(activitySubtitle(total)).toBe(text);
  });

  it.each([
    [0, null],
    [5, "5"],
    [99, "99"],
    [100, "99+"],
  ])("badges %i unseen entries as %s", (count, text) => {
    expect(unseenBadgeText(count)).toBe(text);
  });
});

describe("activity times", () => {
  const now = new Date(2025, 2, 20, 12, 0, 0);
  const ago = (seconds: number) => new Date(now.getTime() - seconds * 1000).toISOString();
  it.each([
    [ago(9), "just now"],
    [ago(42), "42s ago"],
    [ago(5 * 60 + 59), "5m ago"],
    [ago(3 * 3600 + 10), "3h ago"],
    [ago(6 * 86400 + 100), "6d ago"],
    [new Date(2025, 2, 7, 14, 5).toISOString(), "Mar 7, 14:05"],
    ["not a date", ""],
    [undefined, ""],
  ])("shows %s as %s", (createdAt, text) => {
    expect(relativeActivityTime(createdAt, now)).toBe(text);
  });

  it("shows a batch a week old or more in the en-US form", () => {
    expect(batchActivityTime(ago(60), now)).toBe("1m ago");
    expect(batchActivityTime(new Date(2025, 2, 7, 14, 5).toISOString(), now)).toBe("Mar 7, 02:05 PM");
  });
});
