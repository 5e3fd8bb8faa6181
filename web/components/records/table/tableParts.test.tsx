import "@/tests/domStubs";
import { act, cleanup, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useLayoutEffect } from "react";

const mocks = vi.hoisted(() => ({
  canUserDeleteRecord: vi.fn(),
  saveTablePreferences: vi.fn(),
  debug: vi.fn(),
  connected: true,
}));
vi.mock("@/lib/api", () => ({
  canUserDeleteRecord: (...args: unknown[]) => mocks.canUserDeleteRecord(...args),
  saveTablePreferences: (...args: unknown[]) => mocks.saveTablePreferences(...args),
  logger: { info: vi.fn(), error: vi.fn(), debug: mocks.debug, warn: vi.fn() },
}));
vi.mock("@/components/connection", () => ({
  useWs: () => ({ status: { connected: mocks.connected }, ready: true }),
}));
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));

import { VELK_SHORTCUT, emitWindowEvent } from "@/lib/events";
import { endSession } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import type { ColumnMeta } from "@/lib/types";
import { TableSearchInput } from "../toolbar/TableSearchInput";
import { stubTableLayout } from "@/tests/tableLayout";
import { DataTable } from "./DataTable";
import { renderTableCell } from "./renderTableCell";
import type { RecordColumn, TableRecord } from "./types";
import { useDeletePermission } from "./useDeletePermission";

beforeEach(() => {
  mocks.connected = true;
  mocks.canUserDeleteRecord.mockReset();
  mocks.debug.mockReset();
  mocks.saveTablePreferences.mockReset().mockResolvedValue(null);
});

describe("TableSearchInput", () => {
  function setup(value: string) {
    const onChange = vi.fn();
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    render(<TableSearchInput value={value} onChange={onChange} matching={3} total={40} />);
    const input = screen.getByLabelText("Search table") as HTMLInputElement;
    return { input, onChange, pageKeys, done: () => window.removeEventListener("keydown", pageKeys) };
  }

  it("clears on Escape while it holds text, and the key goes no further", () => {
    const { input, onChange, pageKeys, done } = setup("gulf");
    fireEvent.keyDown(input, { key: "Escape" });
    expect(onChange).toHaveBeenCalledWith("");
    expect(pageKeys).not.toHaveBeenCalled();
    expect(screen.getByText("3 of 40")).toBeInTheDocument();
    done();
  });

  it("lets Escape through to the page when empty", () => {
    const { input, onChange, pageKeys, done } = setup("");
    fireEvent.keyDown(input, { key: "Escape" });
    expect(onChange).not.toHaveBeenCalled();
    expect(pageKeys).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("3 of 40")).toBeNull();
    expect(screen.queryByLabelText("Clear search")).toBeNull();
    done();
  });

  it("clears from its button and keeps the focus in the box", () => {
    const { input, onChange, done } = setup("gulf");
    fireEvent.click(screen.getByLabelText("Clear search"));
    expect(onChange).toHaveBeenCalledWith("");
    expect(document.activeElement).toBe(input);
    done();
  });

  it("takes the focus with its text selected on the search.focus shortcut", () => {
    const { input, done } = setup("gulf");
    act(() => emitWindowEvent(VELK_SHORTCUT, { action: "docs.open" }));
    expect(document.activeElement).not.toBe(input);
    act(() => emitWindowEvent(VELK_SHORTCUT, { action: "search.focus" }));
    expect(document.activeElement).toBe(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 4]);
    done();
  });
});

describe("useDeletePermission", () => {
  it("asks the server for the table of the entity type", async () => {
    mocks.canUserDeleteRecord.mockResolvedValue(true);
    const { result } = renderHook(() => useDeletePermission("BANK_RECEIPT"), { wrapper: queryWrapper().wrapper });
    expect(result.current).toBe(false);
    await waitFor(() => expect(result.current).toBe(true));
    expect(mocks.canUserDeleteRecord).toHaveBeenCalledWith("bank-receipts");
  });

  it("is false without an entity type or a connection, and after a failure", async () => {
    mocks.canUserDeleteRecord.mockRejectedValue(new Error("denied"));
    const { wrapper } = queryWrapper();
    const none = renderHook(() => useDeletePermission(undefined), { wrapper });
    mocks.connected = false;
    const offline = renderHook(() => useDeletePermission("BANK_PAYMENT"), { wrapper });
    expect(mocks.canUserDeleteRecord).not.toHaveBeenCalled();
    mocks.connected = true;
    const failing = renderHook(() => useDeletePermission("BANK_PAYMENT"), { wrapper });
    await waitFor(() =>
      expect(mocks.debug).toHaveBeenCalledWith(
        "[useDeletePermission] Could not resolve delete rights for bank-payments:",
        expect.any(Error),
      ),
    );
    expect([none.result.current, offline.result.current, failing.result.current]).toEqual([false, false, false]);
  });

  it("drops an answer that comes after the entity type changed", async () => {
    let answerPayments: (value: boolean) => void = () => undefined;
    mocks.canUserDeleteRecord.mockImplementation((tableId: string) =>
      tableId === "bank-payments" ? new Promise<boolean>((resolve) => (answerPayments = resolve)) : Promise.resolve(false),
    );
    const { result, rerender } = renderHook(({ type }) => useDeletePermission(type), {
      initialProps: { type: "BANK_PAYMENT" },
      wrapper: queryWrapper().wrapper,
    });
    rerender({ type: "BANK_DEPOSIT" });
    await waitFor(() => expect(mocks.canUserDeleteRecord).toHaveBeenCalledWith("bank-daily-deposits"));
    await act(async () => answerPayments(true));
    expect(result.current).toBe(false);
  });

  it("shows no render the previous table's answer after the entity type changed", async () => {
    mocks.canUserDeleteRecord.mockImplementation((tableId: string) =>
      tableId === "bank-payments" ? Promise.resolve(true) : new Promise<boolean>(() => undefined),
    );
    const rendered: [string, boolean][] = [];
    const { result, rerender } = renderHook(
      ({ type }) => {
        const allowed = useDeletePermission(type);
        useLayoutEffect(() => void rendered.push([type, allowed]));
        return allowed;
      },
      { initialProps: { type: "BANK_PAYMENT" }, wrapper: queryWrapper().wrapper },
    );
    await waitFor(() => expect(result.current).toBe(true));
    rerender({ type: "BANK_DEPOSIT" });
    expect(rendered.filter(([type]) => type === "BANK_DEPOSIT").map(([, allowed]) => allowed)).not.toContain(true);
  });

  it("is asked again for the next user after sign-out", async () => {
    mocks.canUserDeleteRecord.mockResolvedValueOnce(true);
    const { wrapper } = queryWrapper();
    const first = renderHook(() => useDeletePermission("BANK_PAYMENT"), { wrapper });
    await waitFor(() => expect(first.result.current).toBe(true));
    first.unmount();
    act(() => endSession());

    let answerNext: (value: boolean) => void = () => undefined;
    mocks.canUserDeleteRecord.mockReturnValueOnce(new Promise<boolean>((resolve) => (answerNext = resolve)));
    const next = renderHook(() => useDeletePermission("BANK_PAYMENT"), { wrapper });
    expect(next.result.current).toBe(false);
    await act(async () => answerNext(false));
    expect(next.result.current).toBe(false);
    expect(mocks.canUserDeleteRecord).toHaveBeenCalledTimes(2);
  });
});

describe("renderTableCell", () => {
  const show = (value: unknown, meta: ColumnMeta, columnId = "amount", cell?: RecordColumn["cell"], onUpdate?: () => void) => {
    cleanup();
    render(
      <div data-testid="cell">
        {renderTableCell(
          { value, record: { id: "r1", [columnId]: value }, columnId, column: { accessorKey: columnId, cell } },
          meta,
          onUpdate,
        )}
      </div>,
    );
    return screen.getByTestId("cell");
  };

  it.each<[unknown, ColumnMeta, string]>([
    [1234.5, { type: "number" }, "1234.5"],
    [1234.5, { type: "number", format: "raw" }, "1234.5"],
    [1234.5, { type: "number", format: "decimal" }, "1234.50"],
    [1234.5, { type: "number", format: "separator" }, "1,234.5"],
    [1234.5, { type: "number", format: "decimal-separator" }, "1,234.50"],
    ["77", { type: "number", format: "decimal" }, "77.00"],
    ["2025-03-07T00:00:00.000Z", { type: "date" }, "07/03/25"],
    ["2025-03-07T00:00:00.000Z", { type: "date", format: "yyyy-MM-dd" }, "2025-03-07"],
    ["pending", { type: "select" }, "pending"],
    ["plain", { type: "text" }, "plain"],
    [{ nested: true }, { type: "text" }, ""],
  ])("%j as %j shows %j", (value, meta, text) => {
    expect(show(value, meta).textContent).toBe(text);
  });

  it("shows a cheque number as stored, right-aligned", () => {
    const cell = show("000123", { type: "number", format: "decimal-separator" }, "chequeNo");
    expect(cell.textContent).toBe("000123");
    expect(cell.firstElementChild).toHaveClass("text-right");
  });

  it("falls back to the column's own renderer for empty and unreadable values", () => {
    const own: RecordColumn["cell"] = ({ value }) => `own:${String(value)}`;
    expect(show("", { type: "number" }, "amount", own).textContent).toBe("own:");
    expect(show("n/a", { type: "number" }, "amount", own).textContent).toBe("own:n/a");
    expect(show("soon", { type: "date" }, "pvDate", own).textContent).toBe("own:soon");
    expect(show("Rent", { type: "text" }, "ref", own).textContent).toBe("own:Rent");
  });

  it("offers an inline select for the payment type and status with an update, a badge otherwise", () => {
    const onUpdate = vi.fn();
    const cell = show("TT", { type: "select" }, "status", undefined, onUpdate);
    const select = cell.querySelector("select") as HTMLSelectElement;
    expect(select.value).toBe("TT");
    expect([...select.options].map((option) => option.value)).toEqual(["TT", "PENDING", "COMPLETED", "CANCELLED"]);
    fireEvent.change(select, { target: { value: "CANCELLED" } });
    expect(onUpdate).toHaveBeenCalledWith("r1", { status: "CANCELLED" });
    const types = show("CASH", { type: "select" }, "paymentType", undefined, vi.fn()).querySelector(
      "select",
    ) as HTMLSelectElement;
    expect([...types.options].map((option) => option.value)).toEqual(["CHEQUE", "TT", "CASH"]);
    const badge = show("TT", { type: "select" }, "paymentType");
    expect(badge.querySelector("select")).toBeNull();
    expect(badge.textContent).toBe("TT");
  });
});

describe("DataTable header", () => {
  interface Row extends TableRecord {
    id: string;
    label: string;
    amount: number;
  }
  const columns: RecordColumn<Row>[] = [
    { accessorKey: "label", header: "LABEL" },
    { accessorKey: "amount", header: "AMOUNT", meta: { type: "number", format: "raw" }, sortFn: "basic" },
  ];
  const rows: Row[] = [
    { id: "a", label: "beta", amount: 2000 },
    { id: "b", label: "alpha", amount: 30 },
    { id: "c", label: "gamma", amount: 100 },
  ];
  let restore: () => void;
  beforeEach(() => {
    restore = stubTableLayout({ container: 500, header: 40, row: 36 });
  });
  afterEach(() => restore());

  const labels = () => [...document.querySelectorAll('tbody td[data-column-id="label"]')].map((td) => td.textContent);
  const header = (id: string) => document.querySelector(`thead th[data-column-id="${id}"]`) as HTMLElement;

  it("sorts a text column ascending first and a number column descending first, then clears", async () => {
    render(<DataTable<Row> columns={columns} data={rows} />, { wrapper: queryWrapper().wrapper });
    await waitFor(() => expect(labels()).toHaveLength(3));
    const sortBy = (id: string) => fireEvent.click(header(id).querySelector("button.flex-1") as HTMLElement);
    sortBy("label");
    expect(labels()).toEqual(["alpha", "beta", "gamma"]);
    sortBy("label");
    expect(labels()).toEqual(["gamma", "beta", "alpha"]);
    sortBy("label");
    expect(labels()).toEqual(["beta", "alpha", "gamma"]);
    sortBy("amount");
    expect(labels()).toEqual(["beta", "gamma", "alpha"]);
  });

  it("changes a column's type and format from its menu", async () => {
    render(<DataTable<Row> columns={columns} data={rows} />, { wrapper: queryWrapper().wrapper });
    const amounts = () => [...document.querySelectorAll('tbody td[data-column-id="amount"]')].map((td) => td.textContent);
    await waitFor(() => expect(amounts()).toEqual(["2000", "30", "100"]));
    const trigger = screen.getByLabelText("Column type: number");
    fireEvent.keyDown(trigger, { key: "Enter" });
    expect(screen.getByText("Property Settings")).toBeInTheDocument();
    const numberItem = screen.getByRole("menuitem", { name: "Number" });
    fireEvent.keyDown(numberItem, { key: "ArrowRight" });
    fireEvent.click(screen.getByRole("menuitem", { name: "Both (1,234.00)" }));
    expect(amounts()).toEqual(["2,000.00", "30.00", "100.00"]);

    fireEvent.keyDown(screen.getByLabelText("Column type: number"), { key: "Enter" });
    fireEvent.click(screen.getByRole("menuitem", { name: "Text" }));
    expect(screen.getAllByLabelText("Column type: text")).toHaveLength(2);
    expect(amounts()).toEqual(["2000", "30", "100"]);
  });
});
