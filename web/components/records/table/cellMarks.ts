// Which cells of a records table are marked as empty or incomplete, and
// which open the row form when clicked.

import { requiredForTypes } from "@/lib/documents/documentFileUtils";
import type { ColumnMeta, DocumentConfig } from "@/lib/types";
import { isEmptyValue } from "./cellValues";
import { ACTIONS_COLUMN, DOCS_COLUMN, EXPAND_COLUMN, SELECT_COLUMN } from "./columnLayout";

const NEVER_MARKED_EMPTY: ReadonlySet<string> = new Set([ACTIONS_COLUMN, EXPAND_COLUMN, "narration", SELECT_COLUMN, "ref"]);

const isSelectPaymentType = (columnId: string, meta: ColumnMeta) => columnId === "paymentType" && meta.type === "select";

/** An empty value is marked except in the columns that may stay empty, checkboxes and a select-typed payment type. */
export function isMarkedEmpty(columnId: string, meta: ColumnMeta, value: unknown): boolean {
  if (columnId === DOCS_COLUMN || NEVER_MARKED_EMPTY.has(columnId)) return false;
  if (meta.type === "checkbox" || meta.type === "docs" || isSelectPaymentType(columnId, meta)) return false;
  return isEmptyValue(value);
}

/** A click on these cells does nothing; on any other it opens the row form. */
export function clickOpensEditor(columnId: string, meta: ColumnMeta): boolean {
  if (columnId === ACTIONS_COLUMN || columnId === "narration" || columnId === DOCS_COLUMN) return false;
  return meta.type !== "checkbox" && !isSelectPaymentType(columnId, meta);
}

function documentType(document: unknown): string | null {
  if (typeof document === "string") return "GENERIC";
  if (typeof document !== "object" || document === null) return null;
  const { type, documentType: fallback } = document as { type?: unknown; documentType?: unknown };
  const value = typeof type === "string" && type !== "" ? type : fallback;
  return typeof value === "string" && value !== "" ? value : null;
}

/**
 * Whether the documents cell is marked: with document configurations, when
 * the record holds fewer distinct document types than apply to its payment
 * type; without them, when it holds no document.
 */
export function isDocumentsCellIncomplete(
  documents: unknown,
  paymentType: unknown,
  configs: readonly DocumentConfig[] | null | undefined,
): boolean {
  const list = Array.isArray(documents) ? documents : [];
  if (!configs || configs.length === 0) return list.length === 0;
  const type = typeof paymentType === "string" && paymentType.trim() !== "" ? paymentType.trim().toUpperCase() : null;
  const applying = configs.filter((config) => {
    const types = requiredForTypes(config.requiredFor);
    return types.length === 0 || type === null || types.includes(type);
  });
  const held = new Set(list.map(documentType).filter((value): value is string => value !== null));
  return held.size < applying.length;
}
