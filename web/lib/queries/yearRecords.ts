// A year's bank records of one kind, read once and shared through the query
// cache by every page that shows them (the dashboard and the records pages),
// and kept current by the changes pushed for that kind: a change that can be
// applied to the cached list exactly is merged into it, any other makes the
// list stale so it is read again. The list stays the checked copy: a merged
// record is checked against its kind's schema first, and one that does not
// match is read again from the server instead.
//
// A merge keeps the time of the last read (`dataUpdatedAt`), so a reader can
// tell a fresh read of the list from a change merged into it.

import { queryOptions, useQuery, type QueryClient } from "@tanstack/react-query";
import type { z } from "zod";
import { getBankDailyDeposits, getBankPayments, getBankReceipts } from "../api";
import { isChangeOf, type DataChange, type RecordKind } from "../events";
import { bankDailyDepositSchema } from "../types/bankDailyDeposit";
import { bankPaymentSchema } from "../types/bankPayment";
import { bankReceiptSchema } from "../types/bankReceipt";
import type { BankDailyDeposit, BankPayment, BankReceipt } from "../types";
import { readAgainAfterChange, setMergedRead } from "./changedRead";
import { paramsOf, serverKey } from "./keys";

export type YearRecordKind = "payments" | "receipts" | "deposits";

export const YEAR_RECORD_KINDS: readonly YearRecordKind[] = ["payments", "receipts", "deposits"];

export interface YearRecordTypes {
  payments: BankPayment;
  receipts: BankReceipt;
  deposits: BankDailyDeposit;
}

interface YearRecordRead {
  command: string;
  changeKind: RecordKind;
  schema: z.ZodType;
  read(year: number): Promise<unknown[]>;
}

/** The read of each kind: its command, the kind of change that concerns it, its record's schema. */
export const YEAR_RECORD_READS: Readonly<Record<YearRecordKind, YearRecordRead>> = {
  payments: {
    command: "get_bank_payments",
    changeKind: "bankPayment",
    schema: bankPaymentSchema,
    read: (year) => getBankPayments(year),
  },
  receipts: {
    command: "get_bank_receipts",
    changeKind: "bankReceipt",
    schema: bankReceiptSchema,
    read: (year) => getBankReceipts(year),
  },
  deposits: {
    command: "get_bank_daily_deposits",
    changeKind: "bankDailyDeposit",
    schema: bankDailyDepositSchema,
    read: (year) => getBankDailyDeposits(year),
  },
};

/** The query of a year's records of `kind`: read once, then kept current by the pushed changes. */
export function yearRecordsQuery<K extends YearRecordKind>(kind: K, year: number) {
  const { command, read } = YEAR_RECORD_READS[kind];
  return queryOptions({
    queryKey: serverKey(command, { year }),
    queryFn: () => read(year) as Promise<YearRecordTypes[K][]>,
    staleTime: Infinity,
  });
}

/** The year's records each page reads as it opens: the dashboard's overview figures, a records page's rows. */
const READS_AT_OPENING: Readonly<Record<string, readonly YearRecordKind[]>> = {
  "/dashboard": ["payments", "receipts"],
  "/bank-payments": ["payments"],
  "/bank-receipts": ["receipts"],
  "/bank-daily-deposits": ["deposits"],
};

/** The kinds of year records the page at `path` reads as it opens (none for other pages). */
export function yearReadsAtOpening(path: string): readonly YearRecordKind[] {
  const page = path.length > 1 && path.endsWith("/") ? path.slice(0, -1) : path;
  return READS_AT_OPENING[page] ?? [];
}

/**
 * Sends the year reads the page at `path` opens with, before the page is
 * drawn: a year's reply is then on its way while the window draws its frame
 * and the page. Only for a session known to be signed in (the server refuses
 * the reads otherwise). The page's own queries take these reads as theirs;
 * a read already cached or under way is not sent again.
 */
export function sendReadsAtOpening(client: QueryClient, path: string, year: number): void {
  for (const kind of yearReadsAtOpening(path)) void client.prefetchQuery(yearRecordsQuery(kind, year));
}

/** A year's records of `kind` from the shared cache (read when not there yet). */
export function useYearRecords<K extends YearRecordKind>(kind: K, year: number, options: { enabled?: boolean } = {}) {
  return useQuery({ ...yearRecordsQuery(kind, year), enabled: options.enabled ?? true });
}

type WireRecord = Readonly<Record<string, unknown>> & { id: string };

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const idText = (id: unknown): string | undefined => (id === null || id === undefined ? undefined : String(id));

/** The list with the record of `id` replaced by `next(record)`; the same list when there is none or nothing changed. */
function replaceRecord(
  records: readonly WireRecord[],
  id: string,
  next: (record: WireRecord) => WireRecord,
): readonly WireRecord[] {
  const index = records.findIndex((record) => record.id === id);
  if (index < 0) return records;
  const changed = next(records[index]);
  if (changed === records[index] || JSON.stringify(changed) === JSON.stringify(records[index])) return records;
  const copy = [...records];
  copy[index] = changed;
  return copy;
}

function withDocument(record: WireRecord, path: string, type: string): WireRecord {
  const documents = Array.isArray(record.documents) ? (record.documents as unknown[]) : [];
  const has = documents.some((document) =>
    typeof document === "string" ? document === path : isObject(document) && document.path === path,
  );
  return has ? record : { ...record, documents: [...documents, { path, type }] };
}

/** Marks a list the change cannot be merged into: it is read again. */
export const READ_AGAIN = Symbol("read again");

/**
 * A year's list after a change of its kind: a created record of the year is
 * added once (one of another year changes nothing); an update lays its
 * fields over the record of its id, keeping the record's documents when the
 * change carries none; an uploaded attachment joins its record's documents;
 * a delete or batch delete removes records. Ids are compared as text. A
 * local notice without an action changes nothing (the server's push of the
 * changed record follows it). A record the change leaves that does not match
 * `schema`, or a change this cannot apply exactly (another action, a create
 * or update without its record), gives `READ_AGAIN`. The same list comes
 * back when nothing changed; the given records are never changed.
 */
export function mergeYearRecordChange(
  records: readonly WireRecord[],
  change: DataChange,
  year: number,
  schema: z.ZodType,
): readonly WireRecord[] | typeof READ_AGAIN {
  const checked = (record: WireRecord): WireRecord | typeof READ_AGAIN =>
    schema.safeParse(record).success ? record : READ_AGAIN;
  const data = isObject(change.data) ? change.data : undefined;
  if (change.action === undefined) return records;
  switch (change.action) {
    case "create": {
      if (!data) return READ_AGAIN;
      if (typeof data.year === "number" && data.year !== year) return records;
      if (records.some((each) => each.id === idText(data.id))) return records;
      const record = checked({ ...data } as WireRecord);
      return record === READ_AGAIN ? READ_AGAIN : [...records, record];
    }
    case "update": {
      const id = idText(change.id) ?? idText(data?.id);
      if (!data || id === undefined) return READ_AGAIN;
      let failed = false;
      const next = replaceRecord(records, id, (record) => {
        const merged = { ...record, ...data, id: record.id } as WireRecord;
        const kept = data.documents == null && record.documents != null ? { ...merged, documents: record.documents } : merged;
        const result = checked(kept);
        if (result === READ_AGAIN) failed = true;
        return result === READ_AGAIN ? record : result;
      });
      return failed ? READ_AGAIN : next;
    }
    case "attachment_uploaded": {
      const id = idText(change.record_id);
      if (id === undefined || !change.file_path || !change.sub_type) return READ_AGAIN;
      const { file_path: path, sub_type: type } = change;
      return replaceRecord(records, id, (record) => withDocument(record, path, type));
    }
    case "delete": {
      const id = idText(change.id);
      if (id === undefined) return READ_AGAIN;
      const kept = records.filter((record) => record.id !== id);
      return kept.length === records.length ? records : kept;
    }
    case "batch_delete": {
      if (!Array.isArray(change.ids)) return READ_AGAIN;
      const gone = new Set(change.ids.map(String));
      const kept = records.filter((record) => !gone.has(record.id));
      return kept.length === records.length ? records : kept;
    }
    default:
      return READ_AGAIN;
  }
}

/** Applies a change to every cached year of the kinds it concerns; answers the commands it left for a read. */
export function applyYearRecordChange(client: QueryClient, change: DataChange): void {
  for (const kind of YEAR_RECORD_KINDS) {
    const { command, changeKind, schema } = YEAR_RECORD_READS[kind];
    if (!isChangeOf(change, changeKind)) continue;
    for (const query of client.getQueryCache().findAll({ queryKey: [command] })) {
      const records = query.state.data;
      const year = paramsOf(query.queryKey).year;
      const merged =
        Array.isArray(records) && typeof year === "number"
          ? mergeYearRecordChange(records as WireRecord[], change, year, schema)
          : READ_AGAIN;
      if (merged === READ_AGAIN) readAgainAfterChange(client, query.queryKey);
      else if (merged !== records) setMergedRead(client, query.queryKey, merged);
    }
  }
}
