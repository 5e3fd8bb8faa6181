import { describe, expect, it } from "vitest";
import type { AuditLogEntry } from "@/lib/types";
import {
  entriesOfField,
  fieldChangesOf,
  fieldNameLabel,
  formatEntryTime,
  readDiff,
  recordHistoryBadge,
  shownRecordChanges,
} from "./historyRules";

const entry = (id: string, diff: unknown): AuditLogEntry => ({
  id,
  entityType: "BANK_PAYMENT",
  entityId: "p1",
  action: "UPDATE",
  diff: diff as AuditLogEntry["diff"],
  changedBy: "Pia",
  createdAt: "2025-03-07T10:00:00.000Z",
  isUndone: false,
});

describe("reading diffs", () => {
  it.each([
    [{ amount: { old: 1, new: 2 } }, [{ field: "amount", old: 1, new: 2 }]],
    ['{"ref":{"old":"a","new":"b"}}', [{ field: "ref", old: "a", new: "b" }]],
    ["not json", []],
    [null, []],
    [[1, 2], []],
    [{ ref: "odd" }, [{ field: "ref", old: null, new: null }]],
  ])("reads %j", (diff, changes) => {
    expect(fieldChangesOf({ diff: diff as AuditLogEntry["diff"] })).toEqual(changes);
  });

  it("keeps the entries of one field in the order received, and leaves the flags out of the record history", () => {
    const entries = [
      entry("3", { ref: { old: "b", new: "c" }, bankEntry: { old: "", new: "Yes" } }),
      entry("2", { amount: { old: 1, new: 2 } }),
      entry("1", { ref: { old: "a", new: "b" } }),
    ];
    expect(entriesOfField(entries, "ref").map(({ entry: e, change }) => [e.id, change.new])).toEqual([
      ["3", "c"],
      ["1", "b"],
    ]);
    expect(shownRecordChanges(entries[0]).map((change) => change.field)).toEqual(["ref"]);
    expect(readDiff("[]")).toBeNull();
  });
});

describe("labels", () => {
  it.each([
    ["pvNo", "Pv No"],
    ["documents", "Documents"],
    ["favoredTo", "Favored To"],
    ["URL", "U R L"],
  ])("names %s %s", (field, label) => {
    expect(fieldNameLabel(field)).toBe(label);
  });

  it.each([
    ["CREATE", "Created", "green"],
    ["DOCUMENT_ADD", "Docs Added", "teal"],
    ["UNDO", "Undone", "orange"],
    ["RECONCILE", "RECONCILE", "outline"],
  ])("badges %s as %s", (action, label, tone) => {
    expect(recordHistoryBadge(action)).toEqual({ label, tone });
  });

  it.each([
    ["2025-03-07T10:05:09.000Z", "yyyy-MM-dd"],
    ["garbage", null],
    [undefined, null],
    ["", null],
  ])("formats the time %s", (createdAt, pattern) => {
    expect(formatEntryTime(createdAt, "yyyy-MM-dd")).toBe(pattern === null ? "Unknown" : "2025-03-07");
  });
});
