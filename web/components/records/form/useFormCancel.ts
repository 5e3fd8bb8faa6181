"use client";

// Cancelling a row form (Escape, the Cancel button) and every other way out
// of the row: an unchanged row closes at once; one holding work that leaving
// would lose gets the unsaved-changes question first.

import type { MutableRefObject, RefObject } from "react";
import type { TableRecord } from "../table/types";
import type { FormValues } from "./formLogic";
import type { DelayedSaveTimer } from "./useDelayedSave";
import type { FormValuesApi, RowFormLatest } from "./useFormValues";
import { useLeaveQuestion } from "./useLeaveQuestion";
import type { RowSaveApi } from "./useRowSave";

export interface FormCancelOptions<V extends FormValues, R extends TableRecord> {
  latest: MutableRefObject<RowFormLatest<V, R>>;
  rowRef: RefObject<HTMLTableRowElement | null>;
  form: FormValuesApi<V>;
  saver: RowSaveApi<V>;
  delayedSave: DelayedSaveTimer;
  /** The edit the form stands for to the leave guards. */
  leaveScope: unknown;
}

export function useFormCancel<V extends FormValues, R extends TableRecord>({
  latest,
  rowRef,
  form,
  saver,
  delayedSave,
  leaveScope,
}: FormCancelOptions<V, R>) {
  const { valuesRef, errorsRef, validationContext, isUnchanged } = form;

  /**
   * Whether leaving the row now loses what was typed: a new row's values
   * (unless its create is under way), or the changes of an edited row, or of
   * the add row once created, that the save on leaving would refuse (a
   * saveable edit is saved as the row goes).
   */
  const leavingLosesWork = () => {
    if (saver.isClosed() || saver.isRunning() || isUnchanged()) return false;
    if (saver.isAdding() || Object.keys(errorsRef.current).length > 0) return true;
    return Object.keys(latest.current.config.validate(valuesRef.current, validationContext())).length > 0;
  };

  const question = useLeaveQuestion({
    losesWork: leavingLosesWork,
    scope: leaveScope,
    row: rowRef,
    save: async () => {
      await saver.submit(true);
      return saver.isClosed();
    },
    discard: () => saver.finish(latest.current.onCancel),
  });

  const cancel = () => {
    if (saver.isClosed()) return;
    delayedSave.stop();
    if (isUnchanged()) {
      saver.finish(latest.current.onCancel);
      return;
    }
    question.ask();
  };

  return { question, cancel };
}
