// The rules of the accounting-package settings card: how the list fields and
// bank rows are shown and cleaned, how its number fields read what is typed,
// the request a save sends, and the sync line. No state, no server access.

import {
  TALLY_RECON_WRITE_MODES,
  type TallyBankName,
  type TallyReconWriteMode,
  type TallySettings,
  type TallySyncStatus,
} from "@/lib/types/tally";
import { amountLimitIssue, parseAmountText } from "@/components/records/rules/amountText";
// Texts of the server are shown as log lines write them: control characters escaped, cut.
import { forLog as shown } from "@/lib/logText";

export type BankRow = TallyBankName;

const RECON_WRITE_MODE_LABELS: Record<TallyReconWriteMode, string> = {
  off: "Off (checkbox only)",
  bankersdate: "Write banker's date",
  bankersdate_status: "Write banker's date + reconciled status",
};

/** The list fields, edited as comma-separated texts. */
export const LIST_FIELDS = ["paymentGroups", "receiptGroups", "extraLedgers"] as const;
export type ListField = (typeof LIST_FIELDS)[number];

/** The number fields, edited as texts and read when the settings are saved. */
export const NUMBER_FIELDS = ["ttChargeAmount", "salaryChargeAmount", "requestTimeoutMs"] as const;
export type NumberField = (typeof NUMBER_FIELDS)[number];

export const CHARGE_ERROR = "Enter the amount as a number of 0 or more";
export const TIMEOUT_ERROR = "Enter the time-out as a whole number of milliseconds above 0";

/** The reconciliation write modes as the card offers them. */
export const RECON_WRITE_MODES: readonly { value: TallyReconWriteMode; label: string }[] = TALLY_RECON_WRITE_MODES.map(
  (value) => ({
    value,
    label: RECON_WRITE_MODE_LABELS[value],
  }),
);

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];

/** A list as its field shows it. */
export function joinList(value: unknown): string {
  return texts(value).join(", ");
}

/** A typed list: split at commas, each piece trimmed, empty pieces dropped. */
export function splitList(text: string): string[] {
  return text
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** The stored bank mappings as editable rows. */
export function bankRowsOf(value: unknown): BankRow[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((row): row is Record<string, unknown> => typeof row === "object" && row !== null)
    .map((row) => ({ code: typeof row.code === "string" ? row.code : "", name: typeof row.name === "string" ? row.name : "" }));
}

/** The rows a save keeps: code trimmed in capitals, name trimmed, rows missing either dropped. */
export function cleanBankRows(rows: readonly BankRow[]): BankRow[] {
  return rows
    .map((row) => ({ code: row.code.trim().toUpperCase(), name: row.name.trim() }))
    .filter((row) => row.code !== "" && row.name !== "");
}

/** A number as its field shows it (empty when there is none). */
export function numberText(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value) ? String(value) : "";
}

/**
 * What a number field's text stands for, or null when it cannot be used: a
 * charge is a decimal of 0 or more (empty is 0) and not too large; the
 * time-out a whole number of milliseconds above 0.
 */
export function readNumberField(field: NumberField, text: string): number | null {
  if (field === "requestTimeoutMs") {
    const trimmed = text.trim();
    if (!/^\d+$/.test(trimmed)) return null;
    const ms = Number(trimmed);
    return Number.isSafeInteger(ms) && ms > 0 ? ms : null;
  }
  const amount = parseAmountText(text);
  return amount !== null && amount >= 0 && amountLimitIssue(amount) === null ? amount : null;
}

export function numberFieldError(field: NumberField, text: string): string | null {
  if (readNumberField(field, text) !== null) return null;
  if (field === "requestTimeoutMs") return TIMEOUT_ERROR;
  return amountLimitIssue(parseAmountText(text)) ?? CHARGE_ERROR;
}

/**
 * The card's form: every field the settings carry, each its own field (so each
 * follows the server, or keeps what was typed, on its own), with the lists and
 * numbers kept as typed texts and the bank mappings as rows.
 */
export type SettingsForm = Record<string, unknown> & Record<ListField | NumberField, string> & { bankNames: BankRow[] };

/** The form showing a stored record. */
export function formOf(settings: TallySettings): SettingsForm {
  return {
    ...settings,
    paymentGroups: joinList(settings.paymentGroups),
    receiptGroups: joinList(settings.receiptGroups),
    extraLedgers: joinList(settings.extraLedgers),
    ttChargeAmount: numberText(settings.ttChargeAmount),
    salaryChargeAmount: numberText(settings.salaryChargeAmount),
    requestTimeoutMs: numberText(settings.requestTimeoutMs),
    bankNames: bankRowsOf(settings.bankNames),
  };
}

/** The first reason a number field keeps the form from being saved, or null. */
export function numberFieldsError(form: SettingsForm): string | null {
  for (const field of NUMBER_FIELDS) {
    const error = numberFieldError(field, form[field]);
    if (error !== null) return error;
  }
  return null;
}

/**
 * The record a save sends: every field the settings carry, with the lists
 * split, the bank rows cleaned and the numbers read; null while a number
 * field holds a text that cannot be used.
 */
export function buildSettingsRequest(form: SettingsForm): TallySettings | null {
  const request: Record<string, unknown> = { ...form };
  for (const field of NUMBER_FIELDS) {
    const value = readNumberField(field, form[field]);
    if (value === null) return null;
    request[field] = value;
  }
  for (const field of LIST_FIELDS) request[field] = splitList(form[field]);
  request.bankNames = cleanBankRows(form.bankNames);
  return request as TallySettings;
}

const count = (value: unknown) => (typeof value === "number" ? value : 0);

/** The two lines that tell the last ledger sync; the server's texts escaped and cut. */
export function syncLines(status: TallySyncStatus): [string, string] {
  const first = `${count(status.ledgerCount)} ledgers synced · ${count(status.paymentCount)} payment · ${count(status.receiptCount)} receipt · ${count(status.otherCount)} other`;
  let second = `Last sync: ${status.finishedAt ? shown(status.finishedAt) : "never"}`;
  if (status.status) second += ` (${shown(status.status)})`;
  if (status.error) second += ` — ${shown(status.error)}`;
  return [first, second];
}
