"use client";

// Saving a row form: the checks before a save, the create or the update with
// only the changed fields, the toasts and change events after, and one save
// at a time as the save reducer (`saveState`) rules, which also decides what
// follows a save's end. The reducer's state is kept in a ref, so that the
// handlers decide on the latest also between renders; the spinner follows
// its status. A save sends what it was asked with (`SaveAsk`): the fields it
// changed then, over what the server holds when it runs. A record changed on
// the server meanwhile is taken in here too (`followRecord`), so that the
// values, the snapshot and the save under way agree on what the server holds.

import { useCallback, useRef, useState, type MutableRefObject } from "react";
import { toast } from "sonner";
import { formatError, logger, recordFieldMemory } from "@/lib/api";
import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import type { TableRecord } from "../table/types";
import {
  askedValues,
  buildRecordPatch,
  changedFormKeys,
  followRecord,
  formSnapshot,
  mapSaveError,
  saveAsk,
  submitBlockingErrors,
  type FormValues,
  type SaveAsk,
} from "./formLogic";
import { requiredDocumentsRefusal } from "./requiredDocuments";
import { textValue } from "./rowFormConfig";
import { INITIAL_SAVE_STATE, afterSave, saveGate, saveReducer, type SaveEvent, type SaveState } from "./saveState";
import type { FormValuesApi, RowFormLatest } from "./useFormValues";

export const FIELDS_NEED_ATTENTION = "Some fields need attention";
/**
 * The refusal is one toast, renewed by each refusal while it shows, never a
 * stack of copies: the stack grows down over the page's tool bar, and a copy
 * that slid in between the press and the release of a click on a page button
 * took the click for itself. Once the toast has begun to leave, a renewal
 * would be lost with it, so the next refusal shows a toast of its own.
 */
let shownRefusal: string | null = null;
let refusals = 0;

function showFieldsNeedAttention(): void {
  const id = shownRefusal ?? `fields-need-attention-${++refusals}`;
  shownRefusal = id;
  const gone = () => {
    if (shownRefusal === id) shownRefusal = null;
  };
  toast.error(FIELDS_NEED_ATTENTION, { id, onAutoClose: gone, onDismiss: gone });
}

interface SaveOutcome {
  ok: boolean;
  close: boolean;
  created: boolean;
}

/** What the other parts of the form use of its saving. */
export interface RowSaveApi<V extends FormValues> {
  /** A save is under way (the save button spins). */
  saving: boolean;
  /** Saves what `ask` stands for (by default the form as it is now), closing the form after when `close`. */
  submit(close: boolean, ask?: SaveAsk<V>): Promise<void>;
  /**
   * Saves a change a record's row saves at once (a flag ticked, a choice made). On the add row it waits
   * for the create under way and then updates the record made; before the create is asked for, the
   * create sends it.
   */
  saveAtOnce(): Promise<void>;
  /**
   * Saves what a field of the add row was left with while its create runs: it waits for the create and then
   * updates the record made (nothing is sent when the create fails: the row stays new, with the text).
   */
  saveAfterCreate(close: boolean, ask: SaveAsk<V>): Promise<void>;
  /** A save asked for with the form's values of this moment, for a leave that saves them later. */
  ask(): SaveAsk<V>;
  /**
   * The record as the server holds it now, in the form's values (another user's save, an undo or redo, this
   * form's own save come back): the fields the user has not changed since the form last matched the server
   * take it; the others keep the user's text.
   */
  followRecord(server: V): void;
  /** Closes the form once, through the given close of the page. */
  finish(close: () => void): void;
  blockedByFieldErrors(checked: V, unchanged: boolean): boolean;
  isClosed(): boolean;
  /** The form is the add row and its record is not created yet. */
  isAdding(): boolean;
  /** The add row's create is under way. */
  isCreating(): boolean;
  isRunning(): boolean;
  wasSubmitted(): boolean;
}

export interface RowSaveOptions<V extends FormValues, R extends TableRecord> {
  isNew: boolean;
  recordId: string | null;
  latest: MutableRefObject<RowFormLatest<V, R>>;
  form: FormValuesApi<V>;
  /** Stops a delayed save that has not run yet: any save or close takes its place. */
  stopDelayedSave: () => void;
}

export function useRowSave<V extends FormValues, R extends TableRecord>({
  isNew,
  recordId,
  latest,
  form,
  stopDelayedSave,
}: RowSaveOptions<V, R>): RowSaveApi<V> {
  const state = useRef<SaveState<V>>(INITIAL_SAVE_STATE);
  const [saving, setSaving] = useState(false);
  const dispatch = useCallback((event: SaveEvent<V>) => {
    state.current = saveReducer(state.current, event);
    setSaving(state.current.status === "saving");
  }, []);
  const {
    valuesRef,
    errorsRef,
    snapshotRef,
    setValues,
    setErrors,
    setFieldError,
    validateField,
    validationContext,
    isUnchanged,
  } = form;
  /** The record the add row created, which the form goes on saving. */
  const createdRecord = useRef<R | null>(null);
  /** The values the save under way sends: what the server will hold once it ends. */
  const sending = useRef<V | null>(null);

  /**
   * A save asked for now: the form's values, and the keys in which they differ
   * from what the server holds, or will once the save under way has gone through.
   */
  const ask = (): SaveAsk<V> => saveAsk(valuesRef.current, sending.current ?? snapshotRef.current);

  /**
   * What the server holds once the save of `saved` went through: what it sent, over any change of the record
   * taken in while it ran (`followRecord` keeps the values under way up to date).
   */
  const sentNow = (saved: V): V => sending.current ?? saved;

  /** The record a save updates (the edited row, or the one the add row created); none: the save creates. */
  const target = (): { row: R | undefined; id: string | null } => {
    const made = createdRecord.current;
    // The created record as the page holds it now (another user may have changed it since), else as made.
    if (made) {
      const id = made.id === null || made.id === undefined ? null : String(made.id);
      return { row: latest.current.initialData ?? made, id };
    }
    return { row: latest.current.initialData, id: recordId };
  };

  const finish = (close: () => void) => {
    if (state.current.closed) return;
    dispatch({ type: "close" });
    stopDelayedSave();
    close();
  };

  const showSaveError = (failure: unknown) => {
    const text = formatError(failure);
    logger.error("Failed to save", failure);
    const outcome = mapSaveError(text, latest.current.config.uniqueFields);
    if ("field" in outcome) setFieldError(outcome.field, outcome.message);
    else toast.error(text);
  };

  /** Marks the fields whose errors stop a submit of `checked`; any there are also give the one toast. */
  const blockedByFieldErrors = (checked: V, unchanged: boolean): boolean => {
    const { config: cfg } = latest.current;
    const blocking = submitBlockingErrors({
      held: errorsRef.current,
      fresh: cfg.validate(checked, validationContext()),
      uniqueFields: cfg.uniqueFields,
      unchanged,
    });
    if (Object.keys(blocking).length === 0) return false;
    setErrors(blocking);
    showFieldsNeedAttention();
    return true;
  };

  /** The refusal of a save whose required documents are missing (shown), or false. */
  const blockedByMissingDocuments = (checked: V): boolean => {
    const { config: cfg, documentConfigs, pageConfig } = latest.current;
    if (!cfg.requiredDocuments) return false;
    const refusal = requiredDocumentsRefusal({
      documentConfigs,
      pageConfig,
      documents: checked.documents,
      paymentType: checked[cfg.requiredDocuments.paymentTypeField],
    });
    if (refusal === null) return false;
    toast.error(refusal);
    return true;
  };

  /** The save steps for `saved`; answers whether the save went through and whether the form should close. */
  const save = async (saved: V, close: boolean): Promise<SaveOutcome> => {
    const { config: cfg, year: workingYear } = latest.current;
    const { row, id } = target();
    const narration = cfg.narration(saved);
    const request = cfg.buildRequest(saved, workingYear, narration);
    let created = false;

    if (row && id !== null) {
      if (formSnapshot(saved) === formSnapshot(snapshotRef.current)) return { ok: true, close, created };
      const patch = buildRecordPatch({
        request,
        changedKeys: changedFormKeys(saved, snapshotRef.current),
        // A narration the save works out is sent whenever it differs from the row; one the form holds, when changed.
        derivedKeys: narration !== saved.narration ? ["narration"] : [],
        row,
      });
      if (Object.keys(patch).length === 0) {
        if (cfg.emptyPatchEvent !== false) {
          emitWindowEvent(DATA_CHANGED, {
            type: cfg.recordType,
            action: "update",
            data: { ...row, documents: saved.documents },
          });
        }
        snapshotRef.current = sentNow(saved);
        return { ok: true, close, created };
      }
      let reply: R;
      try {
        reply = await cfg.update(id, patch);
      } catch (failure) {
        showSaveError(failure);
        return { ok: false, close: false, created };
      }
      if (createdRecord.current) createdRecord.current = reply;
      toast.success("Saved");
      if (cfg.log) logger.info(cfg.log.updated);
      emitWindowEvent(DATA_CHANGED, { type: cfg.recordType, action: "update", data: reply });
    } else {
      let reply: R;
      try {
        reply = await cfg.create(request);
      } catch (failure) {
        showSaveError(failure);
        return { ok: false, close: false, created };
      }
      created = true;
      createdRecord.current = reply;
      toast.success("Created");
      if (cfg.log) logger.info(cfg.log.created);
      emitWindowEvent(DATA_CHANGED, { type: cfg.recordType, action: "create", data: reply });
      // From now on the table gives the form the record, whose row form it is while it stays open.
      latest.current.onCreated?.(reply);
    }

    const memory = cfg.fieldMemory;
    if (memory) {
      const value = textValue(saved[memory.columnId]).trim();
      const linkedValue = textValue(saved[memory.linkedColumnId]).trim();
      if (value !== "" && linkedValue !== "") {
        recordFieldMemory({
          tableId: memory.tableId,
          columnId: memory.columnId,
          value,
          linkedColumnId: memory.linkedColumnId,
          linkedValue,
        }).catch(() => undefined);
      }
    }
    snapshotRef.current = sentNow(saved);
    return { ok: true, close: isNew || close, created };
  };

  /**
   * Saves what was asked (the form as it is, or as it was when a field was
   * left) unless a field holds an error or the full validation fails. One
   * save runs at a time: a create asked for again while one is under way is
   * dropped (it is the same row); an update asked for meanwhile runs once the
   * running one ends, unless that one failed, with what it was asked with:
   * what the user typed since into a field not left yet waits for that
   * field's leave.
   */
  const submit = async (
    close: boolean,
    asked: SaveAsk<V> = ask(),
    afterCreate = latest.current.config.updateAfterCreate === true,
  ): Promise<void> => {
    stopDelayedSave();
    const gate = saveGate(state.current);
    if (gate === "dropped") return;
    if (gate === "queue") {
      dispatch({ type: "request", close, ask: asked, afterCreate });
      return;
    }
    await run(close, asked);
  };

  const saveAtOnce = async (): Promise<void> => {
    if (isNew && !state.current.created && !state.current.pendingCreate) return;
    await submit(false, ask(), true);
  };

  const saveAfterCreate = async (close: boolean, asked: SaveAsk<V>): Promise<void> => {
    // Left with nothing changed since the create was asked: the create sends it all.
    if (asked.keys.length === 0) return;
    await submit(close, asked, true);
  };

  const followRecordNow = (server: V) => {
    if (state.current.closed) return;
    const before = valuesRef.current;
    const next = followRecord({ values: before, snapshot: snapshotRef.current, sending: sending.current }, server);
    snapshotRef.current = next.snapshot;
    sending.current = next.sending;
    const taken = changedFormKeys(next.values, before);
    if (taken.length === 0) return;
    setValues(next.values);
    // A mark on a field that now shows the server's value is checked again against that value.
    for (const field of taken) if (field in errorsRef.current) validateField(field);
  };

  const run = async (close: boolean, asked: SaveAsk<V>): Promise<void> => {
    const creating = isNew && createdRecord.current === null;
    // A create sends the row as asked; an update, the fields the ask changed over what the server holds now.
    const values = creating ? asked.values : askedValues(asked, snapshotRef.current);
    const unchanged = !creating && formSnapshot(values) === formSnapshot(snapshotRef.current);
    if (unchanged && !close) return;
    dispatch({ type: "attempt" });
    if (blockedByFieldErrors(values, unchanged)) return;
    if (blockedByMissingDocuments(values)) return;
    if (unchanged) {
      await ended({ ok: true, close });
      return;
    }
    dispatch({ type: "start", create: creating });
    sending.current = values;
    let outcome: SaveOutcome = { ok: false, close: false, created: false };
    try {
      outcome = await save(values, close);
    } finally {
      sending.current = null;
      dispatch(outcome.ok ? { type: "succeed", created: outcome.created } : { type: "fail" });
    }
    await ended(outcome);
  };

  /** A save ended (or had nothing to send): the save that waited runs, or the form closes as asked, or stays. */
  const ended = async (outcome: { ok: boolean; close: boolean }): Promise<void> => {
    const after = afterSave(state.current, { ok: outcome.ok, close: outcome.close, unsent: !isUnchanged() });
    dispatch({ type: "dequeue" });
    if (after.next === "close") finish(latest.current.onSuccess);
    else if (after.next === "run") await run(after.close, after.ask);
  };

  return {
    saving,
    submit,
    saveAtOnce,
    saveAfterCreate,
    ask,
    followRecord: followRecordNow,
    finish,
    blockedByFieldErrors,
    isClosed: () => state.current.closed,
    isAdding: () => isNew && !state.current.created,
    isCreating: () => state.current.pendingCreate,
    isRunning: () => state.current.status === "saving",
    wasSubmitted: () => state.current.submitted,
  };
}
