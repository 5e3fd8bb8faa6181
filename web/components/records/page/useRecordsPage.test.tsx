import { act, renderHook, waitFor } from "@testing-library/react";
import { useLayoutEffect } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  getAppSetting: vi.fn(),
  getPageConfig: vi.fn(),
  getDocumentConfigs: vi.fn(),
  getCurrentUser: vi.fn(),
  toast: { error: vi.fn(), success: vi.fn() },
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  getAppSetting: (...args: unknown[]) => mocks.getAppSetting(...args),
  getPageConfig: (...args: unknown[]) => mocks.getPageConfig(...args),
  getDocumentConfigs: (...args: unknown[]) => mocks.getDocumentConfigs(...args),
  getCurrentUser: () => mocks.getCurrentUser(),
  getBankPayments: (year: number) => list(year),
  canUserDeleteRecord: async () => true,
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: mocks.logger,
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));

import type { QueryClient } from "@tanstack/react-query";
import { queryWrapper } from "@/tests/queryWrapper";
import { documentConfigsQuery, pageConfigQuery, requiredFieldsSettingQuery } from "@/lib/queries";
import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import type { AppSetting, DocumentConfig, RequiredFieldsMap, User } from "@/lib/types";
import { normalizePayment, type PaymentRow } from "@/components/bank-payments/paymentRules";
import { allowedColumnsOf, useRecordsPage, type RecordsPageKind } from "./useRecordsPage";
import {
  heldConfiguration,
  requiredFieldsOfSetting,
  type ConfigurationRead,
  type PageConfiguration,
} from "./usePageConfiguration";

const list = vi.fn();
const update = vi.fn();
const remove = vi.fn();
const removeBatch = vi.fn();

const KIND: RecordsPageKind<PaymentRow> = {
  kind: "bankPayment",
  entityType: "BANK_PAYMENT",
  tableId: "bank-payments",
  logTag: "[BankPayments]",
  normalize: normalizePayment,
  records: "payments",
  update: (...args) => update(...args),
  remove: (...args) => remove(...args),
  removeBatch: (...args) => removeBatch(...args),
  texts: {
    deleted: "Bank payment deleted successfully",
    deletedElsewhere: "This bank payment was deleted by another user; what you typed was not saved.",
    batchDeleted: (n) => `${n} bank payments deleted successfully`,
    deleteFailed: "Error deleting bank payment:",
  },
};

const payment = (id: string, year = 2025) => ({ id, year, amount: 0, status: "PENDING" });
/** The stored required-fields setting of payments holding `map`. */
const requiredSetting = (map: Record<string, string[]>) => ({ key: "requiredFields:BANK_PAYMENT", value: JSON.stringify(map) });

beforeEach(() => {
  for (const mock of [list, update, remove, removeBatch, ...Object.values(mocks).filter((m) => typeof m === "function")]) {
    (mock as ReturnType<typeof vi.fn>).mockReset();
  }
  mocks.toast.error.mockReset();
  mocks.toast.success.mockReset();
  for (const log of Object.values(mocks.logger)) log.mockReset();
  list.mockImplementation(async (year: number) => [payment(`a${year}`, year), payment(`b${year}`, year)]);
  mocks.getAppSetting.mockResolvedValue(requiredSetting({ pvNo: ["CHEQUE"] }));
  mocks.getPageConfig.mockResolvedValue({ allowSavingWithoutDocs: true });
  mocks.getDocumentConfigs.mockResolvedValue([{ mainType: "BANK_PAYMENT", documentType: "PV", isRequired: false }]);
  mocks.getCurrentUser.mockResolvedValue({ id: "u1", name: "Clerk", role: "USER", isActive: true, permissions: [] });
});

async function loaded(year = 2025, kind: RecordsPageKind<PaymentRow> = KIND) {
  const hook = renderHook(({ y }) => useRecordsPage(kind, y), { initialProps: { y: year }, ...queryWrapper() });
  await waitFor(() => expect(hook.result.current.loading).toBe(false));
  return hook;
}

const ids = (rows: readonly PaymentRow[]) => rows.map((row) => row.id);

describe("loading", () => {
  it("takes the year's rows, normalised, and the configuration", async () => {
    const { result } = await loaded();
    expect(ids(result.current.rows)).toEqual(["a2025", "b2025"]);
    expect(result.current.rows[0].amount).toBeNull();
    expect(result.current.requiredFields).toEqual({ pvNo: ["CHEQUE"] });
    expect(result.current.pageConfig).toEqual({ allowSavingWithoutDocs: true });
    expect(result.current.documentConfigs).toHaveLength(1);
    // Each read once, though the page both reads them for the year and follows them in the cache.
    expect(mocks.getAppSetting.mock.calls).toEqual([["requiredFields:BANK_PAYMENT"]]);
    expect(mocks.getPageConfig.mock.calls).toEqual([["bank-payments"]]);
    expect(mocks.getDocumentConfigs.mock.calls).toEqual([["BANK_PAYMENT"]]);
  });

  it("loads again for another year, keeping configuration that comes back empty", async () => {
    const hook = await loaded();
    mocks.getAppSetting.mockResolvedValue(requiredSetting({}));
    mocks.getPageConfig.mockResolvedValue(null);
    mocks.getDocumentConfigs.mockResolvedValue([]);
    hook.rerender({ y: 2024 });
    await waitFor(() => expect(ids(hook.result.current.rows)).toEqual(["a2024", "b2024"]));
    expect(hook.result.current.requiredFields).toEqual({ pvNo: ["CHEQUE"] });
    expect(hook.result.current.pageConfig).toEqual({ allowSavingWithoutDocs: true });
    expect(hook.result.current.documentConfigs).toHaveLength(1);
  });

  it("shows loading from another year until its load ends; a year read before shows at once from the cache", async () => {
    const hook = await loaded();
    const pending = new Map<number, (rows: unknown) => void>();
    list.mockReset().mockImplementation((year: number) => new Promise((resolve) => pending.set(year, resolve)));
    hook.rerender({ y: 2024 });
    expect(hook.result.current.loading).toBe(true);
    hook.rerender({ y: 2025 });
    await waitFor(() => expect(hook.result.current.loading).toBe(false));
    expect(ids(hook.result.current.rows)).toEqual(["a2025", "b2025"]);
    expect(list.mock.calls).toEqual([[2024]]);
    // The other year's late reply stays in its own place.
    await act(async () => pending.get(2024)?.([payment("a2024", 2024)]));
    expect(ids(hook.result.current.rows)).toEqual(["a2025", "b2025"]);
  });

  it("is loading until the first rows are in, and a read again of the year shown replaces them without loading", async () => {
    const { client, wrapper } = queryWrapper();
    const seen: { loading: boolean; rows: number }[] = [];
    const hook = renderHook(
      () => {
        const state = useRecordsPage(KIND, 2025);
        // What each drawn state shows (renders that React throws away draw nothing).
        useLayoutEffect(() => {
          seen.push({ loading: state.loading, rows: state.rows.length });
        });
        return state;
      },
      { wrapper },
    );
    await waitFor(() => expect(hook.result.current.loading).toBe(false));
    // The table is never given the year without its rows.
    expect(seen.filter((render) => !render.loading && render.rows === 0)).toEqual([]);

    seen.length = 0;
    list.mockImplementation(async (year: number) => [payment(`c${year}`, year)]);
    await act(() => client.invalidateQueries());
    await waitFor(() => expect(ids(hook.result.current.rows)).toEqual(["c2025"]));
    expect(seen.length).toBeGreaterThan(0);
    expect(seen.every((render) => !render.loading)).toBe(true);
  });

  it.each([
    ["the year's records", () => list.mockRejectedValue(new Error("Request timeout")), ["a2025", "b2025"]],
    ["the configuration", () => mocks.getPageConfig.mockRejectedValue(new Error("Request timeout")), ["a2024", "b2024"]],
  ])("shows the error when the read of %s fails, keeping the rows it has", async (_what, fail, shown) => {
    const hook = await loaded();
    fail();
    hook.rerender({ y: 2024 });
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Request timeout"));
    await waitFor(() => expect(hook.result.current.loading).toBe(false));
    expect(ids(hook.result.current.rows)).toEqual(shown);
  });
});

describe("configuration", () => {
  const MANDATORY_VOUCHER = [{ mainType: "BANK_PAYMENT", documentType: "PAYMENT_VOUCHER", isRequired: true }];

  it.each<[string, (client: QueryClient) => void]>([
    [
      "its settings dialog's save, which makes the reads stale",
      (client) => {
        for (const { queryKey } of [
          pageConfigQuery("bank-payments"),
          documentConfigsQuery("BANK_PAYMENT"),
          requiredFieldsSettingQuery("BANK_PAYMENT"),
        ])
          void client.invalidateQueries({ queryKey, exact: true });
      },
    ],
    [
      "another window's save, pushed by the server",
      () => {
        for (const key of ["pageConfig", "documentConfigs", "appSettings"]) emitWindowEvent(DATA_CHANGED, { key });
      },
    ],
  ])("follows %s, in the year shown", async (_what, save) => {
    const { client, wrapper } = queryWrapper();
    const hook = renderHook(() => useRecordsPage(KIND, 2025), { wrapper });
    await waitFor(() => expect(hook.result.current.loading).toBe(false));
    mocks.getPageConfig.mockResolvedValue({ allowSavingWithoutDocs: false });
    mocks.getDocumentConfigs.mockResolvedValue(MANDATORY_VOUCHER);
    mocks.getAppSetting.mockResolvedValue(requiredSetting({ ref: ["CASH"] }));
    act(() => save(client));
    await waitFor(() => expect(hook.result.current.pageConfig).toEqual({ allowSavingWithoutDocs: false }));
    await waitFor(() => expect(hook.result.current.documentConfigs).toEqual(MANDATORY_VOUCHER));
    await waitFor(() => expect(hook.result.current.requiredFields).toEqual({ ref: ["CASH"] }));
    expect(hook.result.current.loading).toBe(false);
    expect(ids(hook.result.current.rows)).toEqual(["a2025", "b2025"]);
  });
});

describe("heldConfiguration", () => {
  const HELD: PageConfiguration = {
    requiredFields: { pvNo: ["CHEQUE"] },
    pageConfig: { allowSavingWithoutDocs: true },
    documentConfigs: [{ mainType: "BANK_PAYMENT", documentType: "INVOICE", isRequired: false } as DocumentConfig],
  };
  const VOUCHER = [{ mainType: "BANK_PAYMENT", documentType: "PAYMENT_VOUCHER", isRequired: true } as DocumentConfig];
  const NOTHING_READ = { requiredFields: undefined, pageConfig: undefined, documentConfigs: undefined };

  it.each<[string, Partial<ConfigurationRead>, PageConfiguration]>([
    ["nothing read yet keeps all", {}, HELD],
    [
      "a read page configuration replaces it",
      { pageConfig: { allowSavingWithoutDocs: false } },
      { ...HELD, pageConfig: { allowSavingWithoutDocs: false } },
    ],
    ["no page configuration stored keeps the held one", { pageConfig: null }, HELD],
    ["read document configurations replace them", { documentConfigs: VOUCHER }, { ...HELD, documentConfigs: VOUCHER }],
    ["an empty list keeps them", { documentConfigs: [] }, HELD],
    ["a read map replaces it", { requiredFields: { ref: ["CASH"] } }, { ...HELD, requiredFields: { ref: ["CASH"] } }],
    [
      "a map with a field requiring nothing replaces it",
      { requiredFields: { pvNo: [] } },
      { ...HELD, requiredFields: { pvNo: [] } },
    ],
    ["an empty map keeps it", { requiredFields: {} }, HELD],
  ])("%s", (_name, read, expected) => {
    const next = heldConfiguration(HELD, { ...NOTHING_READ, ...read });
    expect(next).toEqual(expected);
    // Unchanged, the same object: the page is not drawn again for it.
    if (expected === HELD) expect(next).toBe(HELD);
  });
});

describe("requiredFieldsOfSetting", () => {
  it.each<[string, AppSetting | null, RequiredFieldsMap, boolean]>([
    ["never saved", null, {}, false],
    ["an empty value", { key: "k", value: "" }, {}, false],
    ["a stored map", { key: "k", value: '{"ref":["CASH","TT"]}' }, { ref: ["CASH", "TT"] }, false],
    ["unreadable text", { key: "k", value: "{bad" }, {}, true],
    ["a list instead of a map", { key: "k", value: '["ref"]' }, {}, true],
    ["a field whose payment types are not a list", { key: "k", value: '{"ref":"CASH"}' }, {}, true],
  ])("%s", (_name, setting, expected, logged) => {
    expect(requiredFieldsOfSetting(setting)).toEqual(expected);
    expect(mocks.logger.error.mock.calls.map(([message]) => message)).toEqual(
      logged ? ["Failed to load required fields config:"] : [],
    );
  });
});

describe("changes", () => {
  it("merges pushed and local changes of payments of the year only", async () => {
    const { result } = await loaded();
    act(() => {
      emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "create", data: payment("c2025") });
      emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "create", data: payment("c2025") });
      emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "create", data: payment("old", 2024) });
      emitWindowEvent(DATA_CHANGED, { type: "BankReceipt", action: "delete", id: "a2025" });
      emitWindowEvent(DATA_CHANGED, { type: "BANK_PAYMENT", action: "delete", id: "b2025" });
    });
    expect(ids(result.current.rows)).toEqual(["a2025", "c2025"]);
  });

  it("applies a cell edit at once and takes it back when refused", async () => {
    const { result } = await loaded();
    let refuse: (reason: Error) => void = () => undefined;
    update.mockImplementation(() => new Promise((_resolve, reject) => (refuse = reject)));
    let edit: Promise<void> = Promise.resolve();
    act(() => {
      edit = result.current.updateCell("b2025", { status: "CANCELLED" });
    });
    expect(result.current.rows[1].status).toBe("CANCELLED");
    expect(update).toHaveBeenCalledWith("b2025", { status: "CANCELLED" });
    await act(async () => {
      refuse(new Error("Database is locked"));
      await edit;
    });
    expect(result.current.rows[1].status).toBe("PENDING");
    expect(mocks.toast.error).toHaveBeenCalledWith("Database is locked");
    await act(() => result.current.updateCell("missing", { status: "X" }));
    expect(update).toHaveBeenCalledTimes(1);
  });

  it("puts a row whose delete failed back at the end", async () => {
    const { result } = await loaded();
    remove.mockRejectedValue(new Error("Not allowed"));
    let deleted: boolean | undefined;
    await act(async () => {
      deleted = await result.current.deleteRecord("a2025");
    });
    expect(deleted).toBe(false);
    expect(ids(result.current.rows)).toEqual(["b2025", "a2025"]);
    expect(mocks.toast.error).toHaveBeenCalledWith("Not allowed");

    remove.mockResolvedValue(null);
    await act(async () => {
      deleted = await result.current.deleteRecord("b2025");
    });
    expect(deleted).toBe(true);
    expect(ids(result.current.rows)).toEqual(["a2025"]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Bank payment deleted successfully");
  });

  it("puts rows of a failed batch delete back and passes the failure on", async () => {
    const { result } = await loaded();
    removeBatch.mockRejectedValue(new Error("You may not delete bank payments"));
    await act(async () => {
      await expect(result.current.batchDelete(["a2025"])).rejects.toThrow("You may not delete bank payments");
    });
    expect(ids(result.current.rows)).toEqual(["b2025", "a2025"]);

    removeBatch.mockResolvedValue({ deleted: 2 });
    await act(() => result.current.batchDelete(["a2025", "b2025"]));
    expect(result.current.rows).toEqual([]);
    expect(mocks.toast.success).toHaveBeenCalledWith("2 bank payments deleted successfully");
  });
});

describe("mergeRecord", () => {
  it.each<[string, Record<string, unknown>, (string | null)[]]>([
    ["merges the record's fields over its row, as received", { id: "b2025", bankEntry: "Yes", amount: 0 }, ["", "Yes"]],
    ["changes nothing for a row that is not shown", { id: "zz", bankEntry: "Yes" }, ["", ""]],
    ["changes nothing for a record without an id", { bankEntry: "Yes" }, ["", ""]],
  ])("%s", async (_name, record, flags) => {
    list.mockResolvedValue([
      { ...payment("a2025"), bankEntry: "" },
      { ...payment("b2025"), bankEntry: "", status: "COMPLETED" },
    ]);
    const { result } = await loaded();
    const before = result.current.rows;
    act(() => result.current.mergeRecord(record));
    expect(result.current.rows.map((row) => row.bankEntry)).toEqual(flags);
    if (flags[1] === "Yes") {
      // Not normalised: an amount of 0 stays 0, the other fields stay.
      expect(result.current.rows[1]).toMatchObject({ amount: 0, status: "COMPLETED" });
    } else expect(result.current.rows).toBe(before);
  });
});

describe("page options", () => {
  it("skips the required-fields load and logs the load failure in the page's words", async () => {
    const { result } = await loaded(2025, { ...KIND, loadRequiredFields: false });
    expect(mocks.getAppSetting).not.toHaveBeenCalled();
    expect(result.current.requiredFields).toEqual({});

    list.mockRejectedValue(new Error("Request timeout"));
    await loaded(2025, { ...KIND, texts: { ...KIND.texts, loadFailed: "Failed to load bank daily deposits:" } });
    expect(mocks.logger.error).toHaveBeenCalledWith("Failed to load bank daily deposits:", new Error("Request timeout"));
  });

  it("deletes on the server first: the row stays while the delete runs and after it fails", async () => {
    const { result } = await loaded(2025, { ...KIND, serverFirstDelete: true });
    let finish: (value: unknown) => void = () => undefined;
    remove.mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    let deleting: Promise<boolean> = Promise.resolve(false);
    act(() => {
      deleting = result.current.deleteRecord("a2025");
    });
    expect(ids(result.current.rows)).toEqual(["a2025", "b2025"]);
    await act(async () => {
      finish(null);
      await deleting;
    });
    expect(ids(result.current.rows)).toEqual(["b2025"]);

    remove.mockRejectedValue(new Error("Not allowed"));
    await act(async () => {
      expect(await result.current.deleteRecord("b2025")).toBe(false);
    });
    expect(ids(result.current.rows)).toEqual(["b2025"]);
    expect(mocks.toast.error).toHaveBeenCalledWith("Not allowed");
  });

  it("passes a refused cell edit on, after taking it back, with its own log text", async () => {
    const kind = { ...KIND, passOnCellEditFailure: true, texts: { ...KIND.texts, updateFailed: "Failed to update deposit:" } };
    const { result } = await loaded(2025, kind);
    update.mockRejectedValue(new Error("Database is locked"));
    await act(async () => {
      await expect(result.current.updateCell("b2025", { status: "CANCELLED" })).rejects.toThrow("Database is locked");
    });
    expect(result.current.rows[1].status).toBe("PENDING");
    expect(mocks.logger.error).toHaveBeenCalledWith("Failed to update deposit:", new Error("Database is locked"));
  });

  it("logs a failed batch delete in the page's words", async () => {
    const kind = { ...KIND, texts: { ...KIND.texts, batchDeleteFailed: "Error batch deleting bank receipts:" } };
    const { result } = await loaded(2025, kind);
    removeBatch.mockRejectedValue(new Error("No"));
    await act(async () => {
      await expect(result.current.batchDelete(["a2025"])).rejects.toThrow("No");
    });
    expect(mocks.logger.error).toHaveBeenCalledWith("Error batch deleting bank receipts:", new Error("No"));
  });

  it.each([
    [true, 1],
    [false, 0],
  ])("logs the changes it receives: %s", async (logChanges, lines) => {
    await loaded(2025, { ...KIND, logChanges });
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankReceipt", action: "delete", id: "a2025" }));
    expect(mocks.logger.debug.mock.calls.filter(([text]) => String(text).startsWith("[BankPayments] Ignoring"))).toHaveLength(
      lines,
    );
  });

  it("merges several records from outside in one change, normalised when the page asks", async () => {
    const { result } = await loaded(2025, { ...KIND, normalizeMerged: true });
    act(() =>
      result.current.mergeRecords([
        { id: "a2025", year: 2025, amount: 0, bankEntry: "Yes" },
        { id: "b2025", year: 2025, amount: 12, bankEntry: "Yes" },
        { id: "gone", amount: 1 },
        "not a record",
      ]),
    );
    // Normalised: an amount of 0 reads as none.
    expect(result.current.rows.map((row) => [row.id, row.amount, row.bankEntry])).toEqual([
      ["a2025", null, "Yes"],
      ["b2025", 12, "Yes"],
    ]);
  });
});

describe("allowedColumnsOf", () => {
  const user = (role: "ADMIN" | "USER", permissions: User["permissions"]): User => ({
    id: "u",
    name: "U",
    role,
    isActive: true,
    permissions,
  });
  it.each([
    ["no user", null, null],
    [
      "a user without a permission for the table",
      user("USER", [{ tableId: "bank-receipts", allowedColumns: ["party"], canDelete: false }]),
      null,
    ],
    [
      "a user with a list",
      user("USER", [{ tableId: "bank-payments", allowedColumns: ["pvNo", "amount"], canDelete: false }]),
      ["pvNo", "amount"],
    ],
    [
      "a user with a JSON text",
      user("USER", [{ tableId: "bank-payments", allowedColumns: '["amount"]', canDelete: true }]),
      ["amount"],
    ],
    ["an administrator", user("ADMIN", [{ tableId: "bank-payments", allowedColumns: ["amount"], canDelete: true }]), null],
  ])("%s", (_name, who, expected) => {
    expect(allowedColumnsOf(who, "bank-payments")).toEqual(expected);
  });
});
