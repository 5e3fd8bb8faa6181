// The row alerts the records tables show administrators: what is still to be
// done with a payment or receipt (a PDC entry, a bank entry, a reconciliation,
// a cheque whose date has passed).

import { useMemo, useState } from "react";
import { isFlagSet } from "@/lib/flags";
import { readRecordDate, startOfLocalDay } from "./recordDates";

export type RowAlertType = "pdc_entry" | "bank_entry" | "reconciliation" | "past_due";

export interface RowAlert {
  type: RowAlertType;
  message: string;
  severity: "warning" | "info";
  recordId: string;
  table: "BankPayment" | "BankReceipt";
}

/** The kind of records: "payments", or anything else for receipts. */
export type RowAlertKind = "payments" | "receipts" | string;

interface AlertRecord {
  id?: unknown;
  paymentType?: unknown;
  chequeNo?: unknown;
  chequeDate?: unknown;
  pvDate?: unknown;
  realizedDate?: unknown;
  realizationDate?: unknown;
  pdcEntry?: unknown;
  bankEntry?: unknown;
  bankReconciled?: unknown;
}

/** "Chq# <no>" for a numeric cheque number, the number itself otherwise, "Cheque" without one. */
export function chequeLabel(chequeNo: unknown): string {
  if (chequeNo === null || chequeNo === undefined) return "Cheque";
  const text = String(chequeNo).trim();
  if (text === "") return "Cheque";
  return Number.isFinite(Number(text)) ? `Chq# ${text}` : text;
}

const present = (value: unknown) =>
  value !== null && value !== undefined && !(typeof value === "string" && value.trim() === "");

function time(value: unknown): number | null {
  return readRecordDate(value)?.getTime() ?? null;
}

function paymentAlert(record: AlertRecord, today: number): Omit<RowAlert, "recordId" | "table"> | null {
  const label = chequeLabel(record.chequeNo);
  const chequeDate = time(record.chequeDate);
  const pvDate = time(record.pvDate);
  if (
    record.paymentType === "CHEQUE" &&
    chequeDate !== null &&
    pvDate !== null &&
    chequeDate > pvDate &&
    !isFlagSet(record.pdcEntry)
  ) {
    return { type: "pdc_entry", severity: "warning", message: `PDC entry not made — ${label}` };
  }
  if (present(record.realizedDate) && !isFlagSet(record.bankEntry)) {
    return { type: "bank_entry", severity: "warning", message: `Cheque realized — make bank entry, ${label}` };
  }
  if (isFlagSet(record.bankEntry) && !isFlagSet(record.bankReconciled)) {
    return { type: "reconciliation", severity: "info", message: `Bank entry done — reconcile in statement, ${label}` };
  }
  if (record.paymentType !== "TT" && chequeDate !== null && chequeDate < today && !present(record.realizedDate)) {
    return { type: "past_due", severity: "warning", message: `Cheque date passed — check statement, ${label}` };
  }
  return null;
}

function receiptAlert(record: AlertRecord, today: number): Omit<RowAlert, "recordId" | "table"> | null {
  const chequeDate = time(record.chequeDate);
  if (chequeDate !== null && chequeDate < today && !present(record.realizationDate)) {
    const label = chequeLabel(record.chequeNo);
    return { type: "past_due", severity: "warning", message: `Cheque date passed — check statement, ${label}` };
  }
  return null;
}

/** Alerts already worked out per record object, for the day and kind they were worked out for. */
export type RowAlertCache = WeakMap<object, { today: number; kind: RowAlertKind; alert: RowAlert | null }>;

/** The alert of a record by its id (ids compared as text); undefined when it has none or there is no such record. */
export type RowAlertLookup = (id: string) => RowAlert | undefined;

const NO_ALERTS: RowAlertLookup = () => undefined;

/**
 * The alerts of the records, for an administrator (nobody else sees any),
 * worked out only for the records asked about: a table draws a page of a
 * year's thousands of rows, and a page load should not examine them all.
 * With a cache, a record object seen before on the same day is not examined
 * again. Of two records with one id, the later one counts.
 */
export function rowAlertLookup(
  records: readonly AlertRecord[],
  kind: RowAlertKind,
  role: string | null | undefined,
  now: Date = new Date(),
  cache?: RowAlertCache,
): RowAlertLookup {
  if (role !== "ADMIN") return NO_ALERTS;
  const today = startOfLocalDay(now).getTime();
  const payments = kind === "payments";
  const table: RowAlert["table"] = payments ? "BankPayment" : "BankReceipt";
  let byId: Map<string, AlertRecord> | null = null;
  return (id) => {
    byId ??= new Map(records.map((record) => [String(record.id ?? ""), record]));
    const record = byId.get(id);
    if (!record) return undefined;
    const cached = cache?.get(record);
    if (cached && cached.today === today && cached.kind === kind) return cached.alert ?? undefined;
    const found = payments ? paymentAlert(record, today) : receiptAlert(record, today);
    const alert: RowAlert | null = found ? { ...found, recordId: id, table } : null;
    cache?.set(record, { today, kind, alert });
    return alert ?? undefined;
  };
}

/**
 * The alerts of the records, looked up anew when the records, kind or role
 * change; records that kept their object are not examined again that day.
 */
export function useRowAlerts(
  records: readonly AlertRecord[],
  kind: RowAlertKind,
  role: string | null | undefined,
): RowAlertLookup {
  // One cache for the component's life; it only remembers results, so reading it while rendering is safe.
  const [cache] = useState<RowAlertCache>(() => new WeakMap());
  return useMemo(() => rowAlertLookup(records, kind, role, new Date(), cache), [records, kind, role, cache]);
}
