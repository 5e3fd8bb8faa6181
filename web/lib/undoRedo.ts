// The global undo and redo keys and the labels of their results.

/** The reply of `undo_last_action` and `redo_last_action`. */
export interface UndoResult {
  entityType: string;
  action: string;
  batched: boolean;
  undone: number;
}

const KIND_LABELS: Readonly<Record<string, string>> = {
  BANK_PAYMENT: "Payment",
  BankPayment: "Payment",
  BANK_RECEIPT: "Receipt",
  BankReceipt: "Receipt",
  BANK_DEPOSIT: "Deposit",
  BankDailyDeposit: "Deposit",
  BANK_STATEMENT: "Statement",
};

const ACTION_LABELS: Readonly<Record<string, string>> = {
  CREATE: "create",
  UPDATE: "update",
  DELETE: "delete",
  RECONCILE: "reconciliation",
  DOCUMENT_ADD: "document add",
};

function text(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

/** The record kind of an entity type as the toasts name it; other values unchanged. */
export function undoKindLabel(entityType: unknown): string {
  const name = text(entityType);
  return Object.hasOwn(KIND_LABELS, name) ? KIND_LABELS[name] : name;
}

/** The action as the toasts name it; other values in lower case. */
export function undoActionLabel(action: unknown): string {
  const name = text(action);
  return Object.hasOwn(ACTION_LABELS, name) ? ACTION_LABELS[name] : name.toLowerCase();
}

/**
 * The toast text of an undo or redo result under its verb ("Undid", "Redid"):
 * "Undid Payment update", "Redid batch delete of 3 entries", "Undid import of
 * 120 statement lines".
 */
export function undoResultLabel(verb: string, result: Partial<UndoResult> | null | undefined): string {
  const entityType = text(result?.entityType);
  const action = text(result?.action);
  const undone = Number(result?.undone);
  if (result?.batched === true && undone > 1) {
    const statements = entityType === "BANK_STATEMENT";
    const what = statements && action === "CREATE" ? "import" : `batch ${undoActionLabel(action)}`;
    return `${verb} ${what} of ${undone} ${statements ? "statement lines" : "entries"}`;
  }
  return [verb, undoKindLabel(entityType), undoActionLabel(action)].filter((part) => part !== "").join(" ");
}

export type UndoDirection = "undo" | "redo";

/** What a key press asks of the global undo and redo: Cmd/Ctrl+Z undoes, Cmd/Ctrl+Shift+Z and Cmd/Ctrl+Y redo. */
export function undoDirectionOf(press: {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}): UndoDirection | null {
  if (!press.ctrlKey && !press.metaKey) return null;
  // With Shift held the key value is the capital letter, so the case is ignored.
  const key = typeof press.key === "string" ? press.key.toLowerCase() : "";
  if (key === "z") return press.shiftKey ? "redo" : "undo";
  if (key === "y") return "redo";
  return null;
}

/** The short text of a failure that only says there was nothing to undo or redo; otherwise the text itself. */
export function undoFailureText(direction: UndoDirection, message: string): string {
  const nothing = `nothing to ${direction}`;
  return message.toLowerCase().includes(nothing) ? `Nothing to ${direction}` : message;
}
