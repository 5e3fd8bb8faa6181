// The reads of records' histories, documents and rights kept in the query cache.

import { queryOptions, type QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { canUserDeleteRecord, formatError, getAuditLogs, getDocumentConfigs, getRecentDocuments, logger } from "../api";
import { getDocumentsByPaths } from "../api/documents";
import type { DocumentMeta } from "../types/document";
import { readAgainAfterChange } from "./changedRead";
import { serverQuery } from "./reads";

/** One toast for a failed read of a history, however many cells and records it concerns. */
const HISTORY_LOAD_ERROR_TOAST = "history-load-failed";

async function readHistory(entityType: string, entityId: string) {
  try {
    const entries = await getAuditLogs(entityType, entityId);
    return Array.isArray(entries) ? entries : [];
  } catch (failure) {
    toast.error(formatError(failure), { id: HISTORY_LOAD_ERROR_TOAST });
    throw failure;
  }
}

/**
 * The change history of one record, shared by every cell of the record in
 * every table and by its history dialog: read once, then again only after a
 * change of that record (or an undo or redo from a history). A failed read is
 * said in one toast per read.
 */
export const recordHistoryQuery = (entityType: string, entityId: string) =>
  queryOptions({
    ...serverQuery("get_audit_logs", { entityType, entityId }, () => readHistory(entityType, entityId)),
    staleTime: Infinity,
  });

/** What is known of one stored file; null when the server had no entry for it. */
export interface DocumentMetaValue {
  originalName: string | null;
  mimeType: string | null;
}

interface Waiter {
  resolve: (value: DocumentMetaValue | null) => void;
  reject: (failure: unknown) => void;
}

/** The paths asked in this turn of the event loop, with whoever waits for each; null between batches. */
let batch: Map<string, Waiter[]> | null = null;

async function sendBatch(asked: Map<string, Waiter[]>): Promise<void> {
  try {
    const reply = await getDocumentsByPaths([...asked.keys()]);
    const byPath = new Map<string, DocumentMeta>();
    for (const entry of reply) if (!byPath.has(entry.path)) byPath.set(entry.path, entry);
    for (const [path, waiters] of asked) {
      const entry = byPath.get(path);
      const value = entry ? { originalName: entry.originalName ?? null, mimeType: entry.mimeType ?? null } : null;
      for (const waiter of waiters) waiter.resolve(value);
    }
  } catch (failure) {
    for (const waiters of asked.values()) for (const waiter of waiters) waiter.reject(failure);
  }
}

/** The details of `path`, asked together with every other path asked in the same turn of the event loop. */
function readDocumentMeta(path: string): Promise<DocumentMetaValue | null> {
  return new Promise((resolve, reject) => {
    if (!batch) {
      const opened = (batch = new Map());
      // Sent after the current turn, so that every path asked in it joins.
      setTimeout(() => {
        if (batch === opened) batch = null;
        void sendBatch(opened);
      }, 0);
    }
    const waiters = batch.get(path) ?? [];
    waiters.push({ resolve, reject });
    batch.set(path, waiters);
  });
}

/**
 * What the server tells about one stored file (its name when uploaded and its
 * MIME type), kept for the session: every path asked during one turn of the
 * event loop travels in one `get_documents_by_paths`, however many thumbnails
 * ask. Read again only after `invalidateDocumentMeta`; a failed read is asked
 * again by the next thumbnail shown.
 */
export const documentMetaQuery = (path: string) =>
  queryOptions({
    ...serverQuery("get_documents_by_paths", { path }, () => readDocumentMeta(path)),
    staleTime: Infinity,
  });

/** Reads the details of the paths again wherever they are shown (their files changed). */
export function invalidateDocumentMeta(client: QueryClient, paths: readonly string[]): void {
  for (const path of new Set(paths)) readAgainAfterChange(client, documentMetaQuery(path).queryKey);
}

/**
 * Whether the signed-in user may delete rows of the table `tableId`, read at
 * each opening of a table; a failed read answers no.
 */
export const deletePermissionQuery = (tableId: string) =>
  serverQuery("can_user_delete_record", { tableId }, () =>
    canUserDeleteRecord(tableId).then(
      (answer) => answer === true,
      (failure: unknown) => {
        logger.debug(`[useDeletePermission] Could not resolve delete rights for ${tableId}:`, failure);
        return false;
      },
    ),
  );

/**
 * The `limit` documents most recently stored for records of `entityType`, as
 * the documents browser lists them: read at each opening. A failed read is
 * said in a toast.
 */
export const recentDocumentsQuery = (entityType: string, limit: number) =>
  serverQuery("get_recent_documents", { entityType, limit }, () =>
    getRecentDocuments(entityType, limit).catch((failure: unknown) => {
      toast.error("Failed to load documents", { description: formatError(failure) });
      throw failure;
    }),
  );

/** The document types configured for records of `mainType`, as the attach dialog shows them: read at each opening. */
export const documentConfigsQuery = (mainType: string) =>
  serverQuery("get_document_configs", { mainType }, () => getDocumentConfigs(mainType));
