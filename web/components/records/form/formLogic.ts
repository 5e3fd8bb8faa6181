// The rules every records row form shares, apart from any one page: what the
// form compares to know whether there is anything to save or to lose, what a
// save asked for stands for and sends when it runs, which keys an edit sends,
// how a refused save is shown, what an open form takes of a record changed on
// the server, where the focus goes when the form opens, and the row position
// its serial cell shows.

import { changedOver } from "@/lib/forms/fieldsLeftAlone";
import { diffChangedFields, withoutNullValues } from "@/lib/uiUtils";

export type FormValues = Record<string, unknown>;

/** The field name to its message. */
export type FieldErrors = Record<string, string>;

/** The JSON text of the form values; equal texts mean nothing to save or to lose. */
export function formSnapshot(values: FormValues): string {
  return JSON.stringify(values);
}

/** The keys whose values differ between two states of the same form. */
export function changedFormKeys(current: FormValues, baseline: FormValues): string[] {
  const keys = new Set([...Object.keys(current), ...Object.keys(baseline)]);
  return [...keys].filter((key) => JSON.stringify(current[key]) !== JSON.stringify(baseline[key]));
}

/**
 * A save as it was asked for: the form's values of that moment and the keys
 * in which they differed from what the server held or was being sent then,
 * the changes the save stands for.
 */
export interface SaveAsk<V extends FormValues> {
  values: V;
  keys: readonly string[];
}

/** The save asked for with `values`, measured against `base`: the snapshot, or the values of the save under way. */
export function saveAsk<V extends FormValues>(values: V, base: V): SaveAsk<V> {
  return { values, keys: changedFormKeys(values, base) };
}

/**
 * The values a save sends when it runs: the keys it changed, as asked, over
 * the snapshot held now. A field another save stored since the ask keeps its
 * stored value; the ask's own fields are never taken from a later moment.
 */
export function askedValues<V extends FormValues>(ask: SaveAsk<V>, snapshot: V): V {
  const values: FormValues = { ...snapshot };
  for (const key of ask.keys) values[key] = ask.values[key];
  return values as V;
}

/**
 * Two asks waiting as one save: the later's values, for the keys either
 * changed (a key the later no longer changes was set back by the user).
 */
export function joinAsks<V extends FormValues>(earlier: SaveAsk<V>, later: SaveAsk<V>): SaveAsk<V> {
  return { values: later.values, keys: [...new Set([...earlier.keys, ...later.keys])] };
}

/**
 * What an open form holds, measured against the server: the values shown,
 * the snapshot (what the form last knew the server to hold) and the values
 * of the save under way (null: none runs).
 */
export interface HeldForm<V extends FormValues> {
  values: V;
  snapshot: V;
  sending: V | null;
}

/**
 * The record changed on the server while its form is open (another user's
 * save, an undo or redo, this form's own save come back), given as the form
 * would open with it: every field the user has not changed since the form
 * last matched the server shows the server's value; a field changed and not
 * saved yet keeps the user's text; a save under way still stands for its own
 * fields, over the record as it is now. The server's copy is the snapshot
 * from then on.
 */
export function followRecord<V extends FormValues>(held: HeldForm<V>, server: V): HeldForm<V> {
  return {
    values: changedOver(held.values, held.snapshot, server),
    snapshot: server,
    sending: held.sending === null ? null : changedOver(held.sending, held.snapshot, server),
  };
}

/** Keys an update never carries. */
export const PATCH_IGNORED_KEYS: readonly string[] = ["id", "year", "documents"];

export interface PatchInput {
  /** The record as a create would send it (a key left out stands for an emptied value). */
  request: FormValues;
  /** The form fields the user changed since the form last matched the server. */
  changedKeys: readonly string[];
  /** Keys the save works out itself (the narration): sent whenever they differ from the row. */
  derivedKeys?: readonly string[];
  /** The record as shown. */
  row: object;
}

/**
 * The changes of an edited record: among the keys the user changed (and the
 * derived ones), those whose request value differs from the shown row, whose
 * null values count as absent. A key the request leaves out, such as an
 * emptied date, is sent as null when the row holds a value, so that clearing
 * a field reaches the server. Untouched fields are never sent, so a value the
 * form shows in another form than stored (a padded cheque number, a flag
 * written "OK") is not rewritten by an unrelated edit.
 */
export function buildRecordPatch({ request, changedKeys, derivedKeys = [], row }: PatchInput): FormValues {
  const candidate: FormValues = {};
  for (const key of new Set([...changedKeys, ...derivedKeys])) {
    if (PATCH_IGNORED_KEYS.includes(key)) continue;
    candidate[key] = key in request ? request[key] : null;
  }
  return diffChangedFields(candidate, withoutNullValues(row), PATCH_IGNORED_KEYS);
}

/** A unique field and the message shown on it when its value is taken. */
export interface UniqueField {
  field: string;
  message: string;
}

/**
 * The field errors a form holds, brought up to date by a fresh validation of
 * its values: a taken unique value stays (validation cannot find it again);
 * any other error stays, as validation words it now, while validation still
 * finds one on that field.
 */
export function currentFieldErrors(held: FieldErrors, fresh: FieldErrors, uniqueFields: readonly UniqueField[]): FieldErrors {
  const current: FieldErrors = {};
  for (const [field, message] of Object.entries(held)) {
    const taken = uniqueFields.some((unique) => unique.field === field && unique.message === message);
    if (taken) current[field] = message;
    else if (field in fresh) current[field] = fresh[field];
  }
  return current;
}

/**
 * The errors that stop a submit: for a row left unchanged, those it holds
 * (nothing would be sent, but a marked field is never passed over); otherwise
 * also every issue of the full validation.
 */
export function submitBlockingErrors(input: {
  held: FieldErrors;
  fresh: FieldErrors;
  uniqueFields: readonly UniqueField[];
  unchanged: boolean;
}): FieldErrors {
  const current = currentFieldErrors(input.held, input.fresh, input.uniqueFields);
  return input.unchanged ? current : { ...input.fresh, ...current };
}

export type SaveErrorOutcome = { field: string; message: string } | { toast: string };

/**
 * Where a refused save is shown: a database's uniqueness refusal naming one of
 * the unique fields (checked in the order given) marks that field; any other
 * text is shown as it came.
 */
export function mapSaveError(text: string, uniqueFields: readonly UniqueField[]): SaveErrorOutcome {
  if (text.includes("UNIQUE constraint failed")) {
    const hit = uniqueFields.find((unique) => text.includes(unique.field));
    if (hit) return { field: hit.field, message: hit.message };
  }
  return { toast: text };
}

/** Columns that never take the focus when a form opens without a clicked field. */
const NOT_FIRST_FOCUS: ReadonlySet<string> = new Set(["expand", "actions", "select", "paymentType", "slNo"]);

/** The field focused when the form opens: the clicked one, else the first visible column that takes input first. */
export function firstFocusField(clicked: string | undefined, columnIds: readonly string[]): string | undefined {
  if (clicked && columnIds.includes(clicked)) return clicked;
  return columnIds.find((id) => !NOT_FIRST_FOCUS.has(id));
}

/**
 * The position the serial cell of the form shows: for the add row one more
 * than the rows on the shown page; for an edited row its place in the page's
 * rows as held (not as sorted), counted from 1.
 */
export function formRowPosition(
  input: { adding: true; rowsOnPage: number } | { adding: false; id: unknown; rows: readonly { id?: unknown }[] },
): number {
  if (input.adding) return input.rowsOnPage + 1;
  const id = input.id;
  return input.rows.findIndex((row) => row.id === id) + 1;
}
