// Links between statement lines and entries: making one (with the fields it
// sets on its entry) and what removing one gives back.
import { randomUUID } from "node:crypto";
import { sameValue } from "../records/history.ts";
import { RECORD_KINDS, copy, findRecord } from "../records/kinds.ts";
import type { BankRecord, LinkChanges, ReconciliationLinkRecord, StatementLine, Store } from "../store.ts";
import { entryOf, matchFields } from "./entries.ts";
import { daysApart } from "./matching.ts";
import { amountDiff } from "./lines.ts";

export const wireLink = ({ changes: _changes, ...link }: ReconciliationLinkRecord) => link;

/** The record of an entry, when its kind is served and the record exists. */
export function entryRecord(store: Store, entityType: string, entityId: string): BankRecord | undefined {
  const kind = RECORD_KINDS.find((k) => k.entityType === entityType);
  return kind ? findRecord(store, kind, entityId) : undefined;
}

export interface NewLink {
  line: StatementLine;
  entityType: string;
  record: BankRecord;
  matchType: string;
  bankRef: string | null;
  batchId: string;
  createdBy: string | null;
  createdAt: string;
}

/**
 * Builds the link and the fields it sets on the entry (only those whose value
 * changes). The caller stores the link and applies the fields, with the
 * history and events its context allows.
 */
export function buildLink(input: NewLink): { link: ReconciliationLinkRecord; fields: Record<string, unknown> } {
  const { line, entityType, record } = input;
  const entry = entryOf(entityType, record);
  const fields = Object.fromEntries(
    Object.entries(matchFields(entityType, record, line)).filter(([field, value]) => !sameValue(record[field], value)),
  );
  const changes: LinkChanges = Object.fromEntries(
    Object.entries(fields).map(([field, after]) => [field, { before: copy(record[field] ?? ""), after }]),
  );
  const link: ReconciliationLinkRecord = {
    id: randomUUID(),
    statementId: line.id,
    entityType,
    entityId: record.id,
    matchType: input.matchType,
    amountDiff: amountDiff(line, entry.amount),
    dateDiffDays: daysApart(line.valueDate, entry.date),
    bankRef: input.bankRef,
    batchId: input.batchId,
    createdBy: input.createdBy,
    createdAt: input.createdAt,
    changes,
  };
  return { link, fields };
}

/** An entry that removing a link unlinks, as the delete preview lists it. */
export interface StatementUnlink {
  entityType: string;
  entityId: string;
  slNo: string | null;
  party: string | null;
  amount: number | null;
  entryDate: string | null;
  /** Fields still holding what the match set: they go back to their earlier values. */
  revertFields: string[];
  /** Fields changed since the match: they stay as they are. */
  keptFields: string[];
}

/** What removing the link would do to its entry, and the fields to write back. */
export function unlinkPlan(
  store: Store,
  link: ReconciliationLinkRecord,
): { unlink: StatementUnlink; revert: Record<string, unknown> } {
  const record = entryRecord(store, link.entityType, link.entityId);
  const entry = record ? entryOf(link.entityType, record) : null;
  const revert: Record<string, unknown> = {};
  const keptFields: string[] = [];
  if (record) {
    for (const [field, { before, after }] of Object.entries(link.changes)) {
      if (sameValue(record[field], after)) revert[field] = copy(before);
      else keptFields.push(field);
    }
  }
  return {
    unlink: {
      entityType: link.entityType,
      entityId: link.entityId,
      slNo: entry?.slNo ?? null,
      party: entry?.party ?? null,
      amount: entry?.amount ?? null,
      entryDate: entry?.date ?? null,
      revertFields: Object.keys(revert),
      keptFields,
    },
    revert,
  };
}
