import { describe, expect, it } from "vitest";
import { TABLE_DEFINITIONS } from "@/lib/domainConstants";
import type { User } from "@/lib/types";
import { describeUser, permissionsWithColumn, permissionsWithDelete, pinAsTyped, visibleColumns } from "./permissionRules";

const ALL_PAYMENTS = TABLE_DEFINITIONS["bank-payments"].columns.map((column) => column.id);
const ALL_DEPOSITS = TABLE_DEFINITIONS["bank-daily-deposits"].columns.map((column) => column.id);

const user = (permissions: User["permissions"]): User => ({
  id: "u1",
  name: "Omar",
  role: "USER",
  isActive: true,
  permissions,
});
const receiptsRow = { tableId: "bank-receipts", allowedColumns: '["amount"]', canDelete: true };

describe("the columns shown ticked", () => {
  it.each([
    ["no permission at all", user(undefined), ALL_PAYMENTS],
    ["a permission of another table only", user([receiptsRow]), ALL_PAYMENTS],
    ["a stored list", user([{ tableId: "bank-payments", allowedColumns: ["amount", "pvNo"] }]), ["amount", "pvNo"]],
    ["a list stored as JSON text", user([{ tableId: "bank-payments", allowedColumns: '["pvNo"]' }]), ["pvNo"]],
    ["an empty list", user([{ tableId: "bank-payments", allowedColumns: [] }]), []],
    ["an unreadable list", user([{ tableId: "bank-payments", allowedColumns: "pvNo" }]), []],
  ])("with %s", (_case, subject, expected) => {
    expect(visibleColumns(subject, "bank-payments")).toEqual(expected);
  });
});

describe("the complete list saved after a change, built over the server's copy", () => {
  it("leaves out only the unticked column when the table had no permission yet, keeping the other tables", () => {
    const saved = permissionsWithColumn(user([receiptsRow]), "bank-payments", "amount", false);
    expect(saved).toEqual([
      { tableId: "bank-receipts", allowedColumns: ["amount"], canDelete: true },
      { tableId: "bank-payments", allowedColumns: ALL_PAYMENTS.filter((id) => id !== "amount"), canDelete: false },
    ]);
  });

  it.each([
    ["takes a shown column out", ["pvNo", "amount", "bank"], "amount", false, ["pvNo", "bank"]],
    ["appends a column to show at the end", ["pvNo", "bank"], "amount", true, ["pvNo", "bank", "amount"]],
    ["may leave no column", ["pvNo"], "pvNo", false, []],
    // The server's copy already holds what the click asked (another window did it meanwhile): nothing turns back.
    ["keeps a column shown where it is", ["pvNo", "amount", "bank"], "amount", true, ["pvNo", "amount", "bank"]],
    ["keeps a hidden column hidden", ["pvNo", "bank"], "amount", false, ["pvNo", "bank"]],
  ])("%s, keeping the delete right and the other tables in their order", (_case, stored, column, shown, expected) => {
    const subject = user([
      { tableId: "bank-payments", allowedColumns: stored, canDelete: true },
      { ...receiptsRow, canDelete: null },
    ]);
    expect(permissionsWithColumn(subject, "bank-payments", column, shown)).toEqual([
      { tableId: "bank-receipts", allowedColumns: ["amount"], canDelete: false },
      { tableId: "bank-payments", allowedColumns: expected, canDelete: true },
    ]);
  });

  it.each([
    ["grants it with every column when the table had no permission", undefined, true, ALL_DEPOSITS, true],
    ["revokes it, keeping the columns", { allowedColumns: ["amount"], canDelete: true }, false, ["amount"], false],
    ["grants it, keeping an empty list", { allowedColumns: [], canDelete: false }, true, [], true],
    ["grants it where it was granted meanwhile", { allowedColumns: ["date"], canDelete: true }, true, ["date"], true],
    ["revokes it where it was revoked meanwhile", { allowedColumns: ["date"], canDelete: false }, false, ["date"], false],
  ])("sets the delete right: %s", (_case, stored, asked, columns, canDelete) => {
    const subject = user(stored ? [{ tableId: "bank-daily-deposits", ...stored }] : []);
    expect(permissionsWithDelete(subject, "bank-daily-deposits", asked)).toEqual([
      { tableId: "bank-daily-deposits", allowedColumns: columns, canDelete },
    ]);
  });
});

describe("small texts of the users page", () => {
  it.each([
    ["12a3", "123"],
    ["98765", "9876"],
    [" 4-4 ", "44"],
    ["", ""],
  ])("keeps the PIN %j as %j", (typed, kept) => {
    expect(pinAsTyped(typed)).toBe(kept);
  });

  it("describes the role and whether the user is active", () => {
    expect(describeUser({ ...user([]), role: "ADMIN" })).toBe("ADMIN • Active");
    expect(describeUser({ ...user([]), isActive: false })).toBe("USER • Inactive");
  });
});
