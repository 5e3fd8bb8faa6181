// The documents compliance tables: per kind of record, its data columns, a
// column per document type, which documents fill a cell, and the texts shown
// around and instead of the rows.

import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import { DOCUMENT_TYPES } from "@/lib/domainConstants";
import { formatAed, underscoresToSpaces } from "@/lib/formatUtils";
import { formatRecoDate } from "@/lib/reconciliation/reconciliationRules";
import type { ColumnMeta, DocumentRef } from "@/lib/types";
import { KIND_ENTITY_TYPES, amountOf, type DashboardKind, type DashboardRecord } from "./dashboardData";

export type ComplianceColumnKind = "text" | "number" | "date";

export interface ComplianceColumn {
  /** The record's field. */
  id: string;
  label: string;
  kind: ComplianceColumnKind;
  width: number;
}

export const COMPLIANCE_COLUMNS: Readonly<Record<DashboardKind, readonly ComplianceColumn[]>> = {
  payments: [
    { id: "pvNo", label: "PV No", kind: "text", width: 110 },
    { id: "chequeNo", label: "Chq No", kind: "text", width: 110 },
    { id: "favoredTo", label: "Favoured To", kind: "text", width: 220 },
    { id: "amount", label: "Amount", kind: "number", width: 140 },
  ],
  receipts: [
    { id: "chequeNo", label: "Chq No", kind: "text", width: 110 },
    { id: "favouredTo", label: "Favoured To", kind: "text", width: 220 },
    { id: "amount", label: "Amount", kind: "number", width: 140 },
  ],
  deposits: [
    { id: "slNo", label: "Sl No", kind: "text", width: 90 },
    { id: "date", label: "Date", kind: "date", width: 110 },
    { id: "amount", label: "Amount", kind: "number", width: 140 },
  ],
};

/** The width of a document column, and the least it may be. */
export const DOCUMENT_COLUMN_WIDTH = 90;
export const DOCUMENT_COLUMN_MIN_WIDTH = 80;

/** A document column's id: its type behind a prefix no record field has. */
export const documentColumnId = (type: string) => `doc:${type}`;

/** The document types of a kind, in the order of their columns. */
export function documentTypesOf(kind: DashboardKind): readonly string[] {
  return DOCUMENT_TYPES[KIND_ENTITY_TYPES[kind]];
}

/** A document column's heading: the type with underscores shown as spaces. */
export const documentColumnLabel = (type: string) => underscoresToSpaces(type);

/** The tooltip of an empty document cell's upload sign ("Upload cheque copy"). */
export const uploadTip = (type: string) => `Upload ${underscoresToSpaces(type).toLowerCase()}`;

/** OTHERS, when empty, offers a quiet "+ Upload" in place of the red sign. */
export const isOptionalDocumentType = (type: string) => type === "OTHERS";

/** The record's documents of one type, in their order. */
export function documentsOfType(documents: unknown, type: string): DocumentRef[] {
  return normalizeDocuments(documents).filter((document) => document.type === type);
}

/** The column types the search reads the cells by (amounts as shown in AED, dates as dd/MM/yy). */
export function complianceColumnTypes(kind: DashboardKind): Record<string, ColumnMeta> {
  return Object.fromEntries(
    COMPLIANCE_COLUMNS[kind].map((column): [string, ColumnMeta] => [
      column.id,
      column.kind === "date" ? { type: "date", format: DEFAULT_DATE_FORMAT } : { type: column.kind },
    ]),
  );
}

/** A data cell as shown. */
export function complianceCellText(column: ComplianceColumn, record: DashboardRecord): string {
  const value = record[column.id];
  if (column.kind === "number") return formatAed(amountOf(record));
  if (column.kind === "date") return formatRecoDate(value);
  return value === null || value === undefined ? "" : String(value);
}

/** What the column value filter and the sorting see of a cell: the amount as a number, the date as shown. */
export function complianceFilterValue(column: ComplianceColumn, record: DashboardRecord): unknown {
  if (column.kind === "number") return amountOf(record);
  if (column.kind === "date") return formatRecoDate(record[column.id]);
  return record[column.id];
}

/** A date cell's time for sorting; an unreadable or missing date sorts first. */
export function complianceDateTime(record: DashboardRecord, field: string): number {
  const value = record[field];
  const time = typeof value === "string" ? Date.parse(value) : Number.NaN;
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

/** The text in place of the rows: none at all, none passing a search, none passing the filters. */
export function complianceEmptyText(total: number, search: string): string {
  if (total === 0) return "No records found";
  const term = search.trim();
  return term !== "" ? `No records match "${term}".` : "No results match your filters";
}

/** The count under the rows while a search or filter narrows them; null otherwise or when none pass. */
export function complianceShowingText(shown: number, total: number, narrowed: boolean): string | null {
  if (!narrowed || shown === 0) return null;
  return `Showing ${shown} of ${total} records`;
}

/** The inner tab of a kind: "Bank Payments (<n>)". */
export const COMPLIANCE_TAB_LABELS: Readonly<Record<DashboardKind, string>> = {
  payments: "Bank Payments",
  receipts: "Bank Receipts",
  deposits: "Bank Deposits",
};
