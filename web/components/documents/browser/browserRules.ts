// What the documents browser shows of the recent documents: which are listed,
// the cards' names and sizes, the subtitle, the rows of the grid, and the
// documents handed to the preview and to the caller that attaches one.

import { getFileName, normalizeDocuments } from "@/lib/documents/documentFileUtils";
import type { BankEntityType } from "@/lib/domainConstants";
import { isChangeOf, type DataChange, type RecordKind } from "@/lib/events";
import { formatFileSize, underscoresToSpaces } from "@/lib/formatUtils";
import type { DocumentRef, RecentDocument } from "@/lib/types";

/** Cards per row of the grid. */
export const BROWSER_COLUMNS = 4;

/** How many documents each opening asks for; a type filter applies to these. */
export const RECENT_DOCUMENTS_LIMIT = 50;

/** The documents to show: all of them, or those of `docType` only, in the order received. */
export function shownDocuments(list: readonly RecentDocument[], docType?: string | null): readonly RecentDocument[] {
  return docType ? list.filter((document) => document.docType === docType) : list;
}

/** The line under the title: the type asked for in lower case, else any document. */
export function browserSubtitle(docType?: string | null): string {
  return docType ? `Select a ${underscoresToSpaces(docType).toLowerCase()} to attach.` : "Select a document to attach.";
}

/** A card's name: the name the file was uploaded with, else the last part of its path, else "Document". */
export function cardName(name: string | null | undefined, filePath: string): string {
  return name || getFileName(filePath) || "Document";
}

/** A card's size, shown only when above 0. */
export function cardSize(fileSize: number | null | undefined): string | null {
  return typeof fileSize === "number" && Number.isFinite(fileSize) && fileSize > 0 ? formatFileSize(fileSize) : null;
}

/** The document a pick hands to the caller. */
export function pickedDocument(document: RecentDocument): DocumentRef {
  return { path: document.filePath, type: document.docType };
}

/** The description of the toast that confirms a pick. */
export function pickedDescription(document: RecentDocument): string {
  return `${document.originalName || getFileName(document.filePath)} will be attached.`;
}

/** The shown documents as the preview takes them: each names its record, so a stored image can be edited there. */
export function previewDocuments(list: readonly RecentDocument[]): DocumentRef[] {
  return list.map((document) => ({ path: document.filePath, type: document.docType, entityId: document.entityId }));
}

/** After a document was replaced on its record, the list shows the new stored path in place of the old one. */
export function withReplacedPath(list: readonly RecentDocument[], oldPath: string, newPath: string): readonly RecentDocument[] {
  if (!list.some((document) => document.filePath === oldPath)) return list;
  return list.map((document) => (document.filePath === oldPath ? { ...document, filePath: newPath } : document));
}

/** The documents cut into the rows of the grid. */
export function gridRows<T>(list: readonly T[], columns: number = BROWSER_COLUMNS): T[][] {
  const rows: T[][] = [];
  for (let start = 0; start < list.length; start += columns) rows.push(list.slice(start, start + columns));
  return rows;
}

const CHANGE_KINDS: Readonly<Record<BankEntityType, RecordKind>> = {
  BANK_PAYMENT: "bankPayment",
  BANK_RECEIPT: "bankReceipt",
  BANK_DEPOSIT: "bankDailyDeposit",
};

/**
 * True when a data change took a shown document off its record (a replaced
 * or detached document, a deleted record): the list then no longer tells the
 * truth and is loaded again.
 */
export function changeDropsShown(
  list: readonly RecentDocument[],
  change: DataChange | null | undefined,
  entityType: BankEntityType,
): boolean {
  if (!change || !isChangeOf(change, CHANGE_KINDS[entityType])) return false;
  const shownOf = (id: unknown) => list.filter((document) => document.entityId === String(id));
  if (change.action === "delete") return change.id !== undefined && shownOf(change.id).length > 0;
  if (change.action === "batch_delete") return (change.ids ?? []).some((id) => shownOf(id).length > 0);
  const record = change.data;
  if (typeof record !== "object" || record === null || !("id" in record) || !("documents" in record)) return false;
  const kept = new Set(normalizeDocuments(record.documents).map((document) => document.path));
  return shownOf(record.id).some((document) => !kept.has(document.filePath));
}
