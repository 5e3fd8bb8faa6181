import { describe, expect, it } from "vitest";
import { undoDirectionOf, undoFailureText, undoResultLabel } from "./undoRedo";

describe("undoResultLabel", () => {
  it.each([
    ["Undid", { entityType: "BANK_PAYMENT", action: "UPDATE", batched: false, undone: 1 }, "Undid Payment update"],
    ["Undid", { entityType: "BankPayment", action: "CREATE", batched: false, undone: 1 }, "Undid Payment create"],
    ["Redid", { entityType: "BANK_RECEIPT", action: "DELETE", batched: false, undone: 1 }, "Redid Receipt delete"],
    ["Undid", { entityType: "BankReceipt", action: "RECONCILE", batched: false, undone: 1 }, "Undid Receipt reconciliation"],
    ["Undid", { entityType: "BANK_DEPOSIT", action: "DOCUMENT_ADD", batched: false, undone: 1 }, "Undid Deposit document add"],
    ["Undid", { entityType: "BankDailyDeposit", action: "UPDATE", batched: false, undone: 1 }, "Undid Deposit update"],
    ["Undid", { entityType: "BANK_STATEMENT", action: "DELETE", batched: false, undone: 1 }, "Undid Statement delete"],
    ["Undid", { entityType: "USER", action: "TALLY_POST", batched: false, undone: 1 }, "Undid USER tally_post"],
    ["Undid", { entityType: "BANK_RECEIPT", action: "DELETE", batched: true, undone: 4 }, "Undid batch delete of 4 entries"],
    ["Undid", { entityType: "BANK_RECEIPT", action: "DELETE", batched: true, undone: 1 }, "Undid Receipt delete"],
    ["Redid", { entityType: "BANK_PAYMENT", action: "DELETE", batched: true, undone: 3 }, "Redid batch delete of 3 entries"],
    ["Undid", { entityType: "BANK_PAYMENT", action: "DELETE", batched: false, undone: 3 }, "Undid Payment delete"],
    [
      "Undid",
      { entityType: "BANK_STATEMENT", action: "CREATE", batched: true, undone: 120 },
      "Undid import of 120 statement lines",
    ],
    [
      "Undid",
      { entityType: "BANK_STATEMENT", action: "DELETE", batched: true, undone: 7 },
      "Undid batch delete of 7 statement lines",
    ],
    [
      "Undid",
      { entityType: "BANK_PAYMENT", action: "RECONCILE", batched: true, undone: 2 },
      "Undid batch reconciliation of 2 entries",
    ],
    ["Undid", { entityType: "BANK_PAYMENT", action: "CREATE" }, "Undid Payment create"],
    ["Undid", null, "Undid"],
  ])("%s %j → %s", (verb, result, label) => {
    expect(undoResultLabel(verb, result)).toBe(label);
  });
});

describe("undoDirectionOf", () => {
  const key = (k: string, held: string) => ({
    key: k,
    ctrlKey: held.includes("c"),
    metaKey: held.includes("m"),
    shiftKey: held.includes("s"),
  });

  it.each([
    [key("z", "c"), "undo"],
    [key("z", "m"), "undo"],
    [key("Z", "c"), "undo"],
    [key("Z", "cs"), "redo"],
    [key("z", "ms"), "redo"],
    [key("y", "c"), "redo"],
    [key("Y", "m"), "redo"],
    [key("Y", "cs"), "redo"],
    [key("z", ""), null],
    [key("Z", "s"), null],
    [key("x", "c"), null],
    [key("Control", "c"), null],
  ])("%j → %s", (press, direction) => {
    expect(undoDirectionOf(press)).toBe(direction);
  });
});

describe("undoFailureText", () => {
  it.each([
    ["undo", "Nothing to undo", "Nothing to undo"],
    ["undo", "NOTHING TO UNDO for user 7", "Nothing to undo"],
    ["redo", "There is nothing to redo.", "Nothing to redo"],
    ["redo", "Nothing to undo", "Nothing to undo"],
    ["undo", "Cannot undo: the bank payment no longer exists", "Cannot undo: the bank payment no longer exists"],
  ] as const)("%s: %s → %s", (direction, message, text) => {
    expect(undoFailureText(direction, message)).toBe(text);
  });
});
