// The reads of records' histories and documents kept in the query cache.

import { queryOptions } from "@tanstack/react-query";
import { toast } from "sonner";
import { formatError, getAuditLogs } from "../api";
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
