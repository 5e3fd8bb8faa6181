"use client";

// The state a records page keeps around its table: the working year's rows
// (from the year's records in the query cache, shared with the dashboard)
// and configuration (from the cache too, `usePageConfiguration`), read in
// parallel; pushed and local changes merged as
// they come; cell edits, deletes and batch deletes applied at once and taken
// back, with the error shown, when the server refuses them.
//
// The page keeps its rows in its own state rather than drawing them from the
// cache: they are normalised for the form, and cell edits and deletes show at
// once and are taken back when refused, which the cache's copy (the server's
// word, checked) must never show. The rows are taken afresh from the cache at
// each read of the year's list (the first, a change of year, a read again
// after a reconnection or a change that could not be merged); changes pushed
// in between are merged into the rows here as into the cache.

import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger } from "@/lib/api";
import type { BankEntityType, RecordsTableId } from "@/lib/domainConstants";
import { DATA_CHANGED, isChangeOf, onWindowEvent, type RecordKind } from "@/lib/events";
import { useCurrentUser, useYearRecords, type YearRecordKind } from "@/lib/queries";
import type { DocumentConfig, PageConfig, RequiredFieldsMap, User } from "@/lib/types";
import { parseStringList } from "@/lib/uiUtils";
import { readDeletePermission } from "../table/useDeletePermission";
import {
  appendRows,
  mergeOutsideRecords,
  mergePageChange,
  patchRow,
  removeRows,
  restoreRow,
  type PageRow,
} from "./recordsPageLogic";
import { readPageConfiguration, usePageConfiguration } from "./usePageConfiguration";

export interface RecordsPageKind<T extends PageRow> {
  kind: RecordKind;
  entityType: BankEntityType;
  tableId: RecordsTableId;
  /** The bracketed tag of the page's log lines. */
  logTag: string;
  normalize(record: Record<string, unknown>): T;
  /** The year's records the page shows, from the query cache. */
  records: YearRecordKind;
  update(id: string, patch: Record<string, unknown>): Promise<unknown>;
  remove(id: string): Promise<unknown>;
  removeBatch(ids: string[]): Promise<unknown>;
  texts: {
    deleted: string;
    /** Shown when a row form's record is deleted by another user while it holds typed changes. */
    deletedElsewhere: string;
    batchDeleted: (count: number) => string;
    /** Logged with the error when a delete fails. */
    deleteFailed: string;
    /** Logged with the error when a cell edit fails (default "Failed to update:"). */
    updateFailed?: string;
    /** Logged with the error when a batch delete fails (default: the tag and "Batch delete failed:"). */
    batchDeleteFailed?: string;
    /** Logged with the error when the load fails (default: not logged). */
    loadFailed?: string;
  };
  /** Whether the required-fields map is loaded (default true); a page without one keeps it empty. */
  loadRequiredFields?: boolean;
  /** Whether the changes received are logged with the page's tag (default true). */
  logChanges?: boolean;
  /**
   * Delete on the server first and drop the row once it is gone (a failure
   * only shows the error); by default the row goes at once and comes back
   * when the server refuses.
   */
  serverFirstDelete?: boolean;
  /** A refused cell edit, once taken back and shown, is thrown on to the caller too. */
  passOnCellEditFailure?: boolean;
  /** Records merged from outside (`mergeRecord`) are normalised first; by default their fields are merged as received. */
  normalizeMerged?: boolean;
}

export interface RecordsPageState<T extends PageRow> {
  rows: readonly T[];
  loading: boolean;
  requiredFields: RequiredFieldsMap;
  pageConfig: PageConfig | null;
  documentConfigs: DocumentConfig[];
  role: string | null;
  /** The columns the user may see; null: all. */
  allowedColumns: string[] | null;
  /** A cell edit: applied at once, taken back when refused. */
  updateCell(id: string, patch: Record<string, unknown>): Promise<void>;
  /** Removes the row at once; puts it back at the end when refused. Answers whether it was deleted. */
  deleteRecord(id: string): Promise<boolean>;
  /** Removes the rows at once; puts them back when refused and passes the failure on. */
  batchDelete(ids: string[]): Promise<void>;
  /**
   * A record changed elsewhere (the server's copy after a posting): its fields
   * replace those of the shown row with its id, as received (or normalised,
   * as the page asks); no row, no change.
   */
  mergeRecord(record: Record<string, unknown>): void;
  /** Several records changed elsewhere (a check that updates rows), merged as `mergeRecord` does, in one change of the rows. */
  mergeRecords(records: readonly unknown[]): void;
}

/** The columns a user may see of a table: every one for an administrator or without a permission for it. */
export function allowedColumnsOf(user: User | null | undefined, tableId: string): string[] | null {
  if (!user || user.role === "ADMIN") return null;
  const permission = (user.permissions ?? []).find((entry) => entry.tableId === tableId);
  return permission ? parseStringList(permission.allowedColumns) : null;
}

/** Whether rows of `year` have not been taken from a read yet (`seededKey`: the year and time of the read taken). */
function firstReadOfYear(seededKey: string | null, year: number): boolean {
  return seededKey === null || !seededKey.startsWith(`${year}:`);
}

function asRecords(reply: unknown): Record<string, unknown>[] {
  return Array.isArray(reply) ? reply.filter((item) => typeof item === "object" && item !== null) : [];
}

export function useRecordsPage<T extends PageRow>(kind: RecordsPageKind<T>, year: number): RecordsPageState<T> {
  const [rows, setRowsState] = useState<readonly T[]>([]);
  const rowsRef = useRef(rows);
  const { requiredFields, pageConfig, documentConfigs } = usePageConfiguration(kind);
  const user = useCurrentUser();
  const latest = useRef({ kind, year });
  useLayoutEffect(() => {
    latest.current = { kind, year };
  });

  /** Every change of the rows goes through here, so the handlers always read the rows as they are. */
  const changeRows = useCallback((change: (current: readonly T[]) => readonly T[]) => {
    const next = change(rowsRef.current);
    if (next === rowsRef.current) return;
    rowsRef.current = next;
    setRowsState(next);
  }, []);

  // The configuration read again whenever the year changes (the page takes it from the cache, where it
  // also follows later reads). The user's delete right comes with it: it decides the table's selection
  // column, which must be there when the rows are first drawn.
  const queryClient = useQueryClient();
  const [configYear, setConfigYear] = useState<number | null>(null);
  useEffect(() => {
    let current = true;
    const { kind: page } = latest.current;
    const deleteRight = readDeletePermission(queryClient, page.entityType);
    readPageConfiguration(queryClient, page)
      .catch((failure: unknown) => {
        if (!current) return;
        if (page.texts.loadFailed) logger.error(page.texts.loadFailed, failure);
        toast.error(formatError(failure));
      })
      .finally(() =>
        deleteRight.then(() => {
          if (current) setConfigYear(year);
        }),
      );
    return () => {
      current = false;
    };
  }, [year, queryClient]);

  // The year's rows, taken afresh at each read of the list (a merged change keeps the time of the read).
  const records = useYearRecords(kind.records, year);
  const [seededKey, setSeededKey] = useState<string | null>(null);
  // A year's first rows are drawn in a render of their own, which yields to the browser between
  // the table's parts instead of holding the page for the whole table in one task; until then the
  // page stays loading. Later reads of the year shown replace its rows at once.
  const deferredData = useDeferredValue(records.data);
  const data = firstReadOfYear(seededKey, year) && deferredData !== records.data ? undefined : records.data;
  const readKey = data ? `${year}:${records.dataUpdatedAt}` : null;
  if (readKey !== null && readKey !== seededKey && data) {
    setSeededKey(readKey);
    setRowsState(asRecords(data).map(kind.normalize));
  }
  useLayoutEffect(() => {
    rowsRef.current = rows;
  }, [rows]);

  const readFailure = records.error;
  useEffect(() => {
    if (!readFailure) return;
    const { texts } = latest.current.kind;
    if (texts.loadFailed) logger.error(texts.loadFailed, readFailure);
    toast.error(formatError(readFailure));
  }, [readFailure]);

  // Changes pushed by the server and raised by the page itself.
  useEffect(
    () =>
      onWindowEvent(DATA_CHANGED, (change) => {
        const { kind: page, year: workingYear } = latest.current;
        const logChanges = page.logChanges !== false;
        if (logChanges) logger.debug(`${page.logTag} DATA_CHANGED event received:`, change);
        if (!isChangeOf(change, page.kind)) {
          if (logChanges) logger.debug(`${page.logTag} Ignoring event - type mismatch:`, change?.type);
          return;
        }
        changeRows((current) =>
          mergePageChange(current, change, { kind: page.kind, year: workingYear, normalize: page.normalize }),
        );
      }),
    [changeRows],
  );

  const updateCell = useCallback(
    async (id: string, patch: Record<string, unknown>) => {
      const before = rowsRef.current.find((row) => String(row.id) === id);
      if (!before) return;
      changeRows((current) => patchRow(current, id, patch));
      const { kind: page } = latest.current;
      try {
        await page.update(id, patch);
      } catch (failure) {
        changeRows((current) => restoreRow(current, before));
        logger.error(page.texts.updateFailed ?? "Failed to update:", failure);
        toast.error(formatError(failure));
        if (page.passOnCellEditFailure) throw failure;
      }
    },
    [changeRows],
  );

  const deleteRecord = useCallback(
    async (id: string) => {
      const { kind: page } = latest.current;
      const row = rowsRef.current.find((candidate) => String(candidate.id) === id);
      if (!page.serverFirstDelete) changeRows((current) => removeRows(current, [id]));
      try {
        await page.remove(id);
        if (page.serverFirstDelete) changeRows((current) => removeRows(current, [id]));
        toast.success(page.texts.deleted);
        return true;
      } catch (failure) {
        logger.error(page.texts.deleteFailed, failure);
        if (row && !page.serverFirstDelete) changeRows((current) => appendRows(current, [row]));
        toast.error(formatError(failure));
        return false;
      }
    },
    [changeRows],
  );

  const batchDelete = useCallback(
    async (ids: string[]) => {
      const { kind: page } = latest.current;
      const wanted = new Set(ids);
      const removed = rowsRef.current.filter((row) => wanted.has(String(row.id)));
      logger.info(`${page.logTag} Batch delete of ${ids.length} rows`);
      changeRows((current) => removeRows(current, ids));
      try {
        await page.removeBatch(ids);
        logger.info(`${page.logTag} Batch delete done`);
        toast.success(page.texts.batchDeleted(ids.length));
      } catch (failure) {
        logger.error(page.texts.batchDeleteFailed ?? `${page.logTag} Batch delete failed:`, failure);
        changeRows((current) => appendRows(current, removed));
        toast.error(formatError(failure));
        throw failure;
      }
    },
    [changeRows],
  );

  const mergeRecords = useCallback(
    (records: readonly unknown[]) => {
      const { kind: page } = latest.current;
      changeRows((current) => mergeOutsideRecords(current, records, page.normalizeMerged ? page.normalize : null));
    },
    [changeRows],
  );
  const mergeRecord = useCallback((record: Record<string, unknown>) => mergeRecords([record]), [mergeRecords]);

  const allowedColumns = useMemo(() => allowedColumnsOf(user, kind.tableId), [user, kind.tableId]);

  // Loading from the render that brings a new year until its rows and configuration are in (or failed).
  const rowsPending = records.isPending || (records.data !== undefined && (readKey === null || readKey !== seededKey));
  const loading = configYear !== year || rowsPending;
  // The log tells when a year's table is on screen (what a click in it lands on from then on).
  const logTag = kind.logTag;
  useEffect(() => {
    if (!loading) logger.debug(`${logTag} Year ${year} shown`);
  }, [loading, logTag, year]);

  return {
    rows,
    loading,
    requiredFields,
    pageConfig,
    documentConfigs,
    role: user?.role ?? null,
    allowedColumns,
    updateCell,
    deleteRecord,
    batchDelete,
    mergeRecord,
    mergeRecords,
  };
}
