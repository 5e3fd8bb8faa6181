// What a records page gives its row form (`RowFormConfig`: the fields, the
// rules, the server calls), what a page's own cell gets from the form, and
// how a column's field is drawn.

import type { ReactNode } from "react";
import type { ColumnMeta, RequiredFieldsMap } from "@/lib/types";
import type { RowFormProps, TableRecord } from "../table/types";
import type { FieldErrors, FormValues, UniqueField } from "./formLogic";

/** What a page's own cell (a ledger picker, a field with suggestions) gets from the form. */
export interface CustomCellApi {
  field: string;
  value: unknown;
  values: FormValues;
  error: string | undefined;
  autoFocus: boolean;
  setValue(value: unknown): void;
  /**
   * The field was left (a delayed-save field starts its timer). Call it once
   * the focus has settled on where it went: the form reads the focused
   * element to tell a move within the row from leaving it.
   */
  leave(): void;
  /** Enter: save and close. */
  submit(): void;
  /** Escape. */
  cancel(): void;
}

/**
 * The props a text field with its own list (a ledger picker, a field with
 * suggestions) takes from the form: its text, and the form's handlers for
 * changing, leaving, Enter and Escape.
 */
export function listFieldProps(cell: CustomCellApi) {
  return {
    value: textValue(cell.value),
    onChange: (value: string) => cell.setValue(value),
    onBlur: cell.leave,
    onEnter: cell.submit,
    onEscape: cell.cancel,
    autoFocus: cell.autoFocus,
    error: cell.error,
  };
}

/** How the form draws and reads one field. */
export type FieldKind =
  | {
      kind: "input";
      /** A number (the amount): a text input with the decimal keyboard hint, its text read by the page's rules. */
      number?: boolean;
      align?: "right";
      inputMode?: "numeric" | "decimal";
      /** Clean-up of every change as typed. */
      clean?: (text: string) => string;
      /** Applied to the value when the field is left. */
      onLeave?: (text: string) => string;
    }
  | { kind: "date" }
  | { kind: "flag" }
  | { kind: "select"; options: readonly string[] }
  /** The serial cell: the row's position, read-only. */
  | { kind: "position" }
  /** Read-only text, or "Auto-generated on save" while empty. */
  | { kind: "narration" }
  | { kind: "blank" }
  /** The record's documents (the form value `documents`): thumbnails, removal, the attach dialog. */
  | { kind: "documents" }
  | { kind: "custom"; render: (api: CustomCellApi) => ReactNode };

export interface FormValidationContext {
  year: number;
  requiredFields?: RequiredFieldsMap | null;
  /** The display format of each date column in force. */
  dateFormats: Record<string, string>;
}

export type FlagToggleOutcome<V> = { refused: string } | { changes: Partial<V> };

export interface RowFormConfig<V extends FormValues, R extends TableRecord> {
  entityType: string;
  /** The `type` of the changes the form raises ("BankPayment"). */
  recordType: string;
  /** Fields by column id; other columns are drawn by their type in force. */
  fields: Readonly<Record<string, FieldKind>>;
  /** Fields whose leaving, in an existing row, starts the delayed save instead of saving. */
  delayedSaveFields: readonly string[];
  /** Checked when left, and marked when a save is refused for them. */
  uniqueFields: readonly UniqueField[];
  initialValues(row: R | undefined): V;
  /** A flag box changed; without this, the flag simply takes the new state. */
  toggleFlag?(values: V, field: string, set: boolean): FlagToggleOutcome<V>;
  /** Flags drawn dimmed (refused while their condition is not met). */
  isFlagDimmed?(values: V, field: string): boolean;
  validate(values: V, context: FormValidationContext): FieldErrors;
  /** Whether a field of an existing row carries the "Field is empty" mark. */
  isFieldEmpty(field: string, values: V, requiredFields?: RequiredFieldsMap | null): boolean;
  /** The narration a save stores. */
  narration(values: V): string;
  buildRequest(values: V, year: number, narration: string): Record<string, unknown>;
  create(request: Record<string, unknown>): Promise<R>;
  update(id: string, patch: Record<string, unknown>): Promise<R>;
  /**
   * Given, a save is refused while a document type the table's document
   * configurations require (for the payment type in this field) is missing
   * from the form's `documents`, unless the page configuration allows it.
   */
  requiredDocuments?: { paymentTypeField: string };
  /** After a save, the value recorded as a remembered input linked to another field. */
  fieldMemory?: { tableId: string; columnId: string; linkedColumnId: string };
  /** Logged after a create and an update; without it, nothing is logged. */
  log?: { created: string; updated: string };
  /**
   * A field changed (typed, chosen or set by a flag): the values to hold
   * instead, such as a narration filled in as its fields come. Answers the
   * values it was given when it changes nothing.
   */
  onFieldChange?(values: V, field: string): V;
  /** Whether the arrival of a new row's serial number is taken into the snapshot (default true); false: it counts as a change. */
  snapshotOnSerialNumber?: boolean;
  /** Leaving a field of a new row saves it too, as an existing row's; the form closes after the create. */
  saveNewRowOnLeave?: boolean;
  /**
   * Saves asked for while the add row's create is under way wait for it and
   * then update the created record with what they were asked with (default:
   * they are dropped, the row closes with its create). Either way a row still
   * holding text typed since stays open, as the row form of the created record,
   * and a flag ticked, a choice made or a field left meanwhile, which a
   * record's row saves at once or on leaving, waits for the create and updates
   * the record.
   */
  updateAfterCreate?: boolean;
  /** Escape in an input: the values to hold instead of cancelling, or null to cancel as usual. */
  escapeField?(values: V, field: string): V | null;
  /** Whether a save of an existing row with nothing to send raises a local update carrying the form's documents (default true). */
  emptyPatchEvent?: boolean;
}

export interface RecordRowFormProps<V extends FormValues, R extends TableRecord> extends RowFormProps<R> {
  config: RowFormConfig<V, R>;
  year: number;
  /** The page's rows as held (not as sorted), for the position an edited row shows. */
  rows: readonly TableRecord[];
}

/** Columns drawn as empty cells in the form. */
export const EMPTY_COLUMNS: ReadonlySet<string> = new Set(["expand", "select"]);

/** How a column's field is drawn: the page's own field, else by the column type in force. */
export function kindOfColumn(id: string, meta: ColumnMeta | undefined, fields: Readonly<Record<string, FieldKind>>): FieldKind {
  const own = fields[id];
  if (own) return own;
  switch (meta?.type) {
    case "number":
      return { kind: "input", number: true, align: "right" };
    case "date":
      return { kind: "date" };
    case "checkbox":
      return { kind: "flag" };
    case "docs":
      return { kind: "documents" };
    default:
      return { kind: "input" };
  }
}

export function textValue(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}
