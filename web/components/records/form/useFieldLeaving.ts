"use client";

// Leaving a field of a row form: the field's clean-up and check (a unique
// field asks the server), then the leave rule of an existing row: save what
// the user changed by the time the field was left, and close when the focus
// went outside the row (a page may ask the same of a new row, which is
// created once its values are valid and closes then; a created row the user
// typed on in is saved as an existing one). A field of the add row left while
// its create runs is saved to the record the create makes, once it is made.
// A delayed-save field saves after a pause instead, which waits while the
// focus is in another field of the row: no timer sends what the user is
// typing.

import { useEffect, useRef, type FocusEvent, type MutableRefObject, type RefObject } from "react";
import { checkFieldUniqueness } from "@/lib/api";
import { ensureListeners, isRealBlur, isWindowInactive } from "../editing/inputFocusUtils";
import type { TableRecord } from "../table/types";
import { askedValues, formSnapshot, type FormValues, type SaveAsk } from "./formLogic";
import { textValue } from "./rowFormConfig";
import type { DelayedSaveTimer } from "./useDelayedSave";
import type { FormValuesApi, RowFormLatest } from "./useFormValues";
import type { RowSaveApi } from "./useRowSave";

export interface FieldLeavingOptions<V extends FormValues, R extends TableRecord> {
  recordId: string | null;
  latest: MutableRefObject<RowFormLatest<V, R>>;
  rowRef: RefObject<HTMLTableRowElement | null>;
  form: FormValuesApi<V>;
  saver: RowSaveApi<V>;
  question: { isOpen(): boolean };
  delayedSave: DelayedSaveTimer;
}

export function useFieldLeaving<V extends FormValues, R extends TableRecord>({
  recordId,
  latest,
  rowRef,
  form,
  saver,
  question,
  delayedSave,
}: FieldLeavingOptions<V, R>) {
  const { valuesRef, errorsRef, snapshotRef, setValues, setFieldError, validateField, isUnchanged } = form;
  // The page's presses, keys and window switches are followed from the moment the row shows: a press that first
  // focuses a field selects its text as it ends, and a blur tells a window switch from a leave.
  useEffect(ensureListeners, []);

  /** The leave rule for a leave towards `next`, saving what was asked when the field was left. */
  const leaveRule = (next: EventTarget | null | undefined, left: SaveAsk<V> = saver.ask()) => {
    const { config } = latest.current;
    if (saver.isClosed() || question.isOpen() || isWindowInactive()) return;
    if (saver.isCreating()) {
      // The row is the record's once the create is answered: what was changed since it was sent goes to it then.
      void saver.saveAfterCreate(isRealBlur(rowRef.current, next), left);
      return;
    }
    if (saver.isAdding()) {
      if (!config.saveNewRowOnLeave) return;
      // A new row is created once its values are valid; fields not reached yet are not marked meanwhile.
      const held = Object.keys(errorsRef.current).length > 0;
      if (!held && Object.keys(config.validate(left.values, form.validationContext())).length > 0) return;
      void saver.submit(true, left);
      return;
    }
    const close = isRealBlur(rowRef.current, next);
    // Nothing to send, and no save under way to wait for: an unchanged row closes as it is left.
    const nothingToSend = formSnapshot(askedValues(left, snapshotRef.current)) === formSnapshot(snapshotRef.current);
    if (nothingToSend && !saver.isRunning()) {
      if (close && isUnchanged() && !saver.blockedByFieldErrors(valuesRef.current, true))
        saver.finish(latest.current.onSuccess);
      return;
    }
    void saver.submit(close, left);
  };

  const leaveField = async (field: string, next: EventTarget | null | undefined) => {
    if (saver.isClosed() || question.isOpen()) return;
    const kind = latest.current.config.fields[field];
    if (kind?.kind === "input" && kind.onLeave) {
      const current = textValue(valuesRef.current[field]);
      const formatted = kind.onLeave(current);
      if (formatted !== current) setValues({ ...valuesRef.current, [field]: formatted });
    }
    validateField(field);
    // What the user left; typing on in the next field meanwhile is that field's to save.
    const left = saver.ask();
    const unique = latest.current.config.uniqueFields.find((candidate) => candidate.field === field);
    const value = textValue(left.values[field]);
    if (unique && value.trim() !== "") {
      let free: boolean;
      try {
        free = await checkFieldUniqueness(latest.current.config.entityType, field, value, latest.current.year, recordId);
      } catch {
        free = true; // a failed check is not held against the value
      }
      if (saver.isClosed() || textValue(valuesRef.current[field]) !== value) return;
      if (free === false) {
        setFieldError(field, unique.message);
        return;
      }
      if (errorsRef.current[field] === unique.message) setFieldError(field, undefined);
    }
    leaveRule(next, left);
  };

  const mayDelaySave = () => !saver.isAdding() && !saver.isClosed() && !question.isOpen() && !isWindowInactive();
  /** The delayed save of a leave towards `next`: it closes the row when the focus went outside it, and is still there. */
  const delayedSubmit = (next: EventTarget | null) => {
    const closeAfter = isRealBlur(rowRef.current, next);
    return () => void saver.submit(closeAfter && isRealBlur(rowRef.current, document.activeElement));
  };

  /**
   * A page's own cell reports its leave a moment after its blur: the save asked when each field was last left. Kept
   * per field, as the focus may pass other controls of the row (a cell's button on the way) before the leave comes.
   */
  const blurAsks = useRef(new Map<string, SaveAsk<V>>());

  /** A page's own cell was left. */
  const leaveCustomField = (field: string) => {
    if (saver.isClosed() || question.isOpen()) return;
    validateField(field);
    if (latest.current.config.delayedSaveFields.includes(field) && !saver.isCreating()) {
      // After 5 s the row is saved (and closed when the focus had left it); held while the focus is in the row.
      if (mayDelaySave()) delayedSave.start(delayedSubmit(document.activeElement));
      return;
    }
    // What was typed into the next field since this one lost the focus is that field's to save.
    const left = blurAsks.current.get(field) ?? saver.ask();
    blurAsks.current.delete(field);
    leaveRule(document.activeElement, left);
  };

  /** The focus entered a field of the row: a delayed save owed waits. */
  const onRowFocus = () => delayedSave.hold();

  /** The focus left a field of the row: when it left the row, a delayed save owed is started again. */
  const onRowBlur = (event: FocusEvent<HTMLTableRowElement>) => {
    const cell = event.target instanceof Element ? event.target.closest("td[data-column-id]") : null;
    const field = cell?.getAttribute("data-column-id");
    if (field) blurAsks.current.set(field, saver.ask());
    const next = event.relatedTarget;
    if (next instanceof Node && rowRef.current?.contains(next)) return;
    if (mayDelaySave()) delayedSave.resume(delayedSubmit(next));
  };

  return { leaveField, leaveCustomField, onRowFocus, onRowBlur };
}
