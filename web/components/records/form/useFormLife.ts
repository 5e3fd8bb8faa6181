"use client";

// The life of a row form: a new row takes the next serial number (which does
// not count as a change unless the page says so) until its create is sent,
// and changes not yet saved when the form goes away (another row opened, the
// page or the window left) are sent at once, never dropped; a new row is not
// created so. A form whose record was deleted
// elsewhere saves nothing more: what it held is reported as not saved. A form
// whose record changed on the server (the page's row for it changed: another
// user's save, an undo or redo, this form's own save come back) shows the
// server's values in the fields the user has not changed.

import { useEffect, useLayoutEffect, useRef, type MutableRefObject } from "react";
import { toast } from "sonner";
import { getNextSlNo, logger } from "@/lib/api";
import { DATA_CHANGED, deletesRecord, onWindowEvent } from "@/lib/events";
import type { RecordDeletion } from "../page/RecordsPageContext";
import type { TableRecord } from "../table/types";
import type { FormValues } from "./formLogic";
import { textValue } from "./rowFormConfig";
import type { DelayedSaveTimer } from "./useDelayedSave";
import type { FormValuesApi, RowFormLatest } from "./useFormValues";
import type { RowSaveApi } from "./useRowSave";

export interface FormLifeOptions<V extends FormValues, R extends TableRecord> {
  isNew: boolean;
  /** The edited record; none for the add row. */
  recordId: string | null;
  /** The record as the page holds it now; none for the add row until its create went through. */
  record: R | undefined;
  deletion: RecordDeletion | undefined;
  latest: MutableRefObject<RowFormLatest<V, R>>;
  form: FormValuesApi<V>;
  saver: RowSaveApi<V>;
  delayedSave: DelayedSaveTimer;
}

export function useFormLife<V extends FormValues, R extends TableRecord>({
  isNew,
  recordId,
  record,
  deletion,
  latest,
  form,
  saver,
  delayedSave,
}: FormLifeOptions<V, R>) {
  const { valuesRef, snapshotRef, setValues, isUnchanged } = form;

  useEffect(() => {
    if (!isNew) return;
    let current = true;
    getNextSlNo(latest.current.config.entityType, latest.current.year).then(
      (next) => {
        // Come after the create was sent, the number is not the row's: the server's record holds its own.
        if (!current || saver.isClosed() || !saver.isAdding() || saver.isRunning()) return;
        const slNo = textValue(next);
        if (latest.current.config.snapshotOnSerialNumber !== false) snapshotRef.current = { ...snapshotRef.current, slNo };
        setValues({ ...valuesRef.current, slNo });
      },
      (failure: unknown) => logger.error("Failed to fetch next slNo:", failure),
    );
    return () => {
      current = false;
    };
    // Once per form: the refs and the save state are read when the number comes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isNew, setValues]);

  // The page gives the record anew whenever its row changes: each new copy is what the server holds now.
  const shownRecord = useRef(record);
  useLayoutEffect(() => {
    if (record === shownRecord.current) return;
    shownRecord.current = record;
    if (record !== undefined) saver.followRecord(latest.current.config.initialValues(record));
  });

  // The flush of the last render drawn, for the window's leaving and the form's unmounting.
  const flush = useRef<() => void>(() => undefined);
  // The record deleted elsewhere: nothing is saved from here on (not even a delayed save that comes
  // due before the page drops the row); what the form held is reported lost.
  const dropDeleted = useRef<() => void>(() => undefined);
  useLayoutEffect(() => {
    const typed = () => delayedSave.isPending() || !isUnchanged();
    flush.current = () => {
      const pending = typed();
      delayedSave.stop();
      if (saver.isClosed() || saver.isAdding()) return;
      if (pending) void saver.submit(false);
    };
    dropDeleted.current = () => {
      const lost = typed();
      delayedSave.stop();
      if (saver.isClosed()) return;
      saver.finish(() => undefined);
      if (lost && deletion) toast.error(deletion.message);
    };
  });
  const deletedKind = deletion?.kind;
  useEffect(() => {
    if (deletedKind === undefined || recordId === null) return;
    return onWindowEvent(DATA_CHANGED, (change) => {
      if (deletesRecord(change, deletedKind, recordId)) dropDeleted.current();
    });
  }, [deletedKind, recordId]);
  useEffect(() => {
    // Leaving the window: best effort, the command is handed to the socket at once.
    const onPageHide = () => flush.current();
    window.addEventListener("pagehide", onPageHide);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      flush.current();
    };
  }, []);
}
