// How the documents column and the row form keep their own copy of a
// record's documents: sorted by the entity type's list of document types,
// taking what the attach dialog reports, and compared by path and type.

import { DOCUMENT_TYPES, TABLE_ENTITY_TYPES, type BankEntityType, type EntityType } from "@/lib/domainConstants";
import type { DocumentRef } from "@/lib/types";

/** A document as the attach dialog reports it. */
export interface ReportedDocument {
  path: string;
  type: string;
}

/**
 * The list stably sorted by the position of each type among the entity
 * type's document types; types not listed come after, in their order.
 */
export function sortDocumentsByType(documents: readonly DocumentRef[], mainType: string): DocumentRef[] {
  const order = DOCUMENT_TYPES[mainType as EntityType] ?? [];
  const rank = (document: DocumentRef) => {
    const index = order.indexOf(String(document.type ?? ""));
    return index < 0 ? order.length : index;
  };
  return documents
    .map((document, position) => ({ document, position, rank: rank(document) }))
    .sort((a, b) => a.rank - b.rank || a.position - b.position)
    .map((entry) => entry.document);
}

/** True when both lists hold the same paths with the same types in the same order. */
export function sameDocuments(a: readonly DocumentRef[], b: readonly DocumentRef[]): boolean {
  return (
    a.length === b.length && a.every((document, index) => document.path === b[index].path && document.type === b[index].type)
  );
}

/** The list with a reported document at its end, unless a document with that path is there. */
export function withReportedDocument(documents: readonly DocumentRef[], reported: ReportedDocument): DocumentRef[] {
  if (documents.some((document) => document.path === reported.path)) return [...documents];
  return [...documents, { path: reported.path, type: reported.type }];
}

/** The list without the documents of that path. */
export function withoutDocument(documents: readonly DocumentRef[], path: string): DocumentRef[] {
  return documents.filter((document) => document.path !== path);
}

/** The entity type when it names one of the bank records that take documents, else undefined. */
export function bankEntityTypeOf(entityType: string | undefined): BankEntityType | undefined {
  return Object.values(TABLE_ENTITY_TYPES).find((type) => type === entityType);
}
