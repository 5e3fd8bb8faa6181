// How the documents column and the row form keep their own copy of a
// record's documents: sorted by the entity type's list of document types,
// taking what the attach dialog reports, and compared by path and type; and
// how a cell's copy follows the server's list beside its own removals.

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

/**
 * The list once a refused removal of `document` is taken back: the document
 * returns at its place in `before` (the list when the removal began), after
 * the nearest document before it that is still listed; every other change
 * since stays. A document listed again meanwhile is not doubled.
 */
export function withDocumentBack(
  documents: readonly DocumentRef[],
  before: readonly DocumentRef[],
  document: DocumentRef,
): DocumentRef[] {
  if (documents.some((entry) => entry.path === document.path)) return [...documents];
  const place = before.findIndex((entry) => entry.path === document.path);
  const previous = before
    .slice(0, Math.max(place, 0))
    .reverse()
    .find((entry) => documents.some((listed) => listed.path === entry.path));
  const at = previous ? documents.findIndex((entry) => entry.path === previous.path) + 1 : 0;
  return [...documents.slice(0, at), document, ...documents.slice(at)];
}

/**
 * A cell's copy of a record's documents: the list last read from the server
 * and what this window did to it since. A removal on its way keeps its
 * document off, over any read, until the server answers; refused, only that
 * document comes back, and at its place in the list read (after the other
 * removals, uploads and reads since, which stay).
 */
export interface CellDocuments {
  /** The record's list as last read from the server. */
  read: readonly DocumentRef[];
  /** Documents the attach dialog reported since that read. */
  added: readonly DocumentRef[];
  /** Paths whose removal was sent and not yet answered. */
  removing: readonly string[];
  /** Paths removed since that read, here or in the attach dialog. */
  removed: readonly string[];
}

export type CellDocumentsChange =
  /** A new list read from the server: it holds what was added and removed before it. */
  | { kind: "read"; documents: readonly DocumentRef[] }
  /** The attach dialog uploaded a document. */
  | { kind: "added"; document: ReportedDocument }
  /** A removal was sent. */
  | { kind: "removing"; path: string }
  /** The server removed a document (a removal sent from here, or one the attach dialog made). */
  | { kind: "removed"; path: string }
  /** The server refused a removal sent from here. */
  | { kind: "refused"; path: string };

/** A cell's copy as first read. */
export function readCellDocuments(documents: readonly DocumentRef[]): CellDocuments {
  return { read: documents, added: [], removing: [], removed: [] };
}

const without = (paths: readonly string[], path: string) => paths.filter((entry) => entry !== path);

export function changeCellDocuments(cell: CellDocuments, change: CellDocumentsChange): CellDocuments {
  switch (change.kind) {
    case "read":
      return { ...readCellDocuments(change.documents), removing: cell.removing };
    case "added": {
      const { path, type } = change.document;
      const known = [...cell.read, ...cell.added].some((document) => document.path === path);
      return {
        ...cell,
        added: known ? cell.added : [...cell.added, { path, type }],
        removed: without(cell.removed, path),
      };
    }
    case "removing":
      return { ...cell, removing: [...without(cell.removing, change.path), change.path] };
    case "removed":
      return {
        ...cell,
        removing: without(cell.removing, change.path),
        removed: [...without(cell.removed, change.path), change.path],
      };
    case "refused":
      return { ...cell, removing: without(cell.removing, change.path) };
  }
}

/** The documents the cell shows: the list read, then those added since, less those removed or being removed. */
export function shownDocuments(cell: CellDocuments): DocumentRef[] {
  const off = new Set([...cell.removing, ...cell.removed]);
  return [...cell.read, ...cell.added].filter((document) => !off.has(document.path));
}

/** The entity type when it names one of the bank records that take documents, else undefined. */
export function bankEntityTypeOf(entityType: string | undefined): BankEntityType | undefined {
  return Object.values(TABLE_ENTITY_TYPES).find((type) => type === entityType);
}
