"use client";

// Row form fields the records pages share beyond the plain kinds: a ledger
// picker and a field with remembered values, each taking the form's value,
// leaving, Enter and Escape.

import { FieldMemoryInput } from "../editing/FieldMemoryInput";
import { TallyLedgerPicker } from "../tally/TallyLedgerPicker";
import { listFieldProps, textValue, type FieldKind } from "./rowFormConfig";

/** The plain kinds, for a page's field list. */
export const TEXT_FIELD: FieldKind = { kind: "input" };
export const DATE_FIELD: FieldKind = { kind: "date" };
/** Shown empty: a column the form takes no input for. */
export const NO_INPUT: FieldKind = { kind: "blank" };

/** A ledger of the accounting package, chosen from its list or typed. */
export function ledgerField(filter: "payment" | "receipt"): FieldKind {
  return {
    kind: "custom",
    render: (cell) => <TallyLedgerPicker filter={filter} placeholder="Select..." className="h-8" {...listFieldProps(cell)} />,
  };
}

/** A text with the values remembered for its column, optionally those remembered under another field's value. */
export function rememberedField(options: {
  tableId: string;
  columnId: string;
  placeholder: string;
  linkedColumnId?: string;
}): FieldKind {
  const { tableId, columnId, placeholder, linkedColumnId } = options;
  return {
    kind: "custom",
    render: (cell) => (
      <FieldMemoryInput
        tableId={tableId}
        columnId={columnId}
        variant="popover"
        placeholder={placeholder}
        linkedColumnId={linkedColumnId}
        linkedValue={linkedColumnId ? textValue(cell.values[linkedColumnId]) : undefined}
        {...listFieldProps(cell)}
      />
    ),
  };
}
