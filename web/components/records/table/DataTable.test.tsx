import "@/tests/domStubs";
import { act, fireEvent, render as renderPlain, screen, within } from "@testing-library/react";
import { useState, type ComponentType, type ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  saveTablePreferences: vi.fn(),
  canUserDeleteRecord: vi.fn(),
  connected: true,
  toast: { error: vi.fn(), success: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  saveTablePreferences: (...args: unknown[]) => mocks.saveTablePreferences(...args),
  canUserDeleteRecord: (...args: unknown[]) => mocks.canUserDeleteRecord(...args),
  getAuditLogs: async () => [],
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("@/components/connection", () => ({
  useWs: () => ({ status: { connected: mocks.connected, url: null, error: null, state: "connected" }, ready: true }),
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));

import { registerLeaveGuard } from "@/lib/leaveGuard";
import { forgetConnectionUser, noteUserKnown } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import { stubTableLayout } from "@/tests/tableLayout";
import { narrationColumn } from "../cells/columnKinds";
import { columnValuesFilterFn } from "../header/columnValuesFilter";
import type { RowAlert } from "../rules/rowAlerts";
import { DataTable } from "./DataTable";
import { clearPendingRecordFocus, getPendingRecordFocus, requestRecordFocus } from "./recordFocus";
import type { DataTableProps, RecordColumn, RowFormProps, TableRecord } from "./types";

interface Payment extends TableRecord {
  id: string;
  slNo: string;
  pvNo: string;
  pvDate: string | null;
  favoredTo: string;
  amount: number | null;
  status: string;
  bankReconciled?: string;
  realizationDate?: string | null;
  narration?: string;
}

const columns: RecordColumn<Payment>[] = [
  { accessorKey: "slNo", header: "SL NO", meta: { type: "number" }, sortFn: "alphanumeric", filterFn: columnValuesFilterFn },
  { accessorKey: "pvNo", header: "PV NO.", meta: { type: "number" }, filterFn: columnValuesFilterFn },
  { accessorKey: "pvDate", header: "PV DATE", meta: { type: "date" }, sortFn: "datetime", filterFn: columnValuesFilterFn },
  { accessorKey: "favoredTo", header: "FAVORED TO", meta: { type: "text" }, filterFn: columnValuesFilterFn },
  {
    accessorKey: "amount",
    header: "AMOUNT",
    meta: { type: "number", format: "decimal-separator" },
    sortFn: "basic",
    filterFn: columnValuesFilterFn,
  },
  { accessorKey: "status", header: "STATUS", meta: { type: "select" }, filterFn: columnValuesFilterFn },
];

function payments(count: number, from = 1): Payment[] {
  return Array.from({ length: count }, (_, i) => {
    const n = from + i;
    return {
      id: `p${n}`,
      slNo: String(n),
      pvNo: String(1000 + n),
      pvDate: `2025-03-${String((n % 28) + 1).padStart(2, "0")}T00:00:00.000Z`,
      favoredTo: n % 10 === 0 ? "Gulf Logistics" : "Oasis Stationery",
      amount: 1000 + n + 0.5,
      status: n % 3 === 0 ? "COMPLETED" : "PENDING",
    };
  });
}

let restoreLayout: () => void;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "Date"] });
  restoreLayout = stubTableLayout({ container: 500, header: 40, row: 36 });
  mocks.connected = true;
  mocks.saveTablePreferences.mockReset().mockResolvedValue(null);
  mocks.canUserDeleteRecord.mockReset().mockResolvedValue(true);
  mocks.toast.error.mockReset();
  clearPendingRecordFocus();
});

afterEach(() => {
  restoreLayout();
  vi.useRealTimers();
});

/**
 * Waits for the answer on the delete right, which the table asks for when it
 * is drawn: the reply itself, not a count of turns, and no fake time passes.
 */
async function rightRead() {
  expect(mocks.canUserDeleteRecord).toHaveBeenCalled();
  await act(async () => {
    await mocks.canUserDeleteRecord.mock.results.at(-1)?.value.catch(() => undefined);
  });
}

/** Renders inside a cache of server reads of the test's own, as the page does. */
const render = (ui: ReactElement) => renderPlain(ui, { wrapper: queryWrapper().wrapper });

function renderTable(props: Partial<DataTableProps<Payment>> & { data: Payment[] }) {
  const result = render(<DataTable<Payment> columns={columns} tableId="bank-payments" entityType="BANK_PAYMENT" {...props} />);
  return result;
}

/** Renders the table with a row form; answers how to give it other rows, as the page does. */
function renderWithRowForm(data: Payment[], RowForm: ComponentType<RowFormProps<Payment>>) {
  const table = (rows: Payment[]) => (
    <DataTable<Payment>
      columns={columns}
      tableId="bank-payments"
      entityType="BANK_PAYMENT"
      data={rows}
      inlineAddRow={RowForm}
    />
  );
  const view = render(table(data));
  return (rows: Payment[]) => view.rerender(table(rows));
}

const bodyRows = () => document.querySelectorAll("tbody tr[data-row-id]");
const rowIds = () => [...bodyRows()].map((row) => row.getAttribute("data-row-id"));
const position = () => screen.getByTestId("page-position").textContent;
const search = (text: string) => fireEvent.change(screen.getByLabelText("Search table"), { target: { value: text } });
const cell = (rowId: string, columnId: string) =>
  document.querySelector(`tr[data-row-id="${rowId}"] td[data-column-id="${columnId}"]`) as HTMLElement;

describe("DataTable pages", () => {
  it("fits the page size to the container and pages through the rows", async () => {
    renderTable({ data: payments(30) });
    await rightRead();
    // (500 - 40 - 4) / 36 = 12 rows per page.
    expect(bodyRows()).toHaveLength(12);
    expect(position()).toBe("Page 1 of 3");
    expect(screen.getByLabelText("Go to previous page")).toBeDisabled();
    fireEvent.click(screen.getByLabelText("Go to next page"));
    expect(rowIds()[0]).toBe("p13");
    fireEvent.click(screen.getByLabelText("Go to last page"));
    expect(position()).toBe("Page 3 of 3");
    expect(bodyRows()).toHaveLength(6);
    expect(screen.getByLabelText("Go to next page")).toBeDisabled();
  });

  it("moves back into range when a search shrinks the rows, and reads page 1 of 1 when none pass", async () => {
    // Five rows a page, so that eight pages take few rows to draw: (230 - 40 - 4) / 36.
    restoreLayout();
    restoreLayout = stubTableLayout({ container: 230, header: 40, row: 36 });
    renderTable({ data: payments(40) });
    await rightRead();
    fireEvent.click(screen.getByLabelText("Go to next page"));
    fireEvent.click(screen.getByLabelText("Go to next page"));
    fireEvent.click(screen.getByLabelText("Go to next page"));
    expect(position()).toBe("Page 4 of 8");
    search("gulf");
    expect(screen.getByTestId("search-count")).toHaveTextContent("4 of 40");
    expect(position()).toBe("Page 1 of 1");
    expect(rowIds()).toEqual(["p10", "p20", "p30", "p40"]);

    search("");
    fireEvent.click(screen.getByLabelText("Go to last page"));
    expect(position()).toBe("Page 8 of 8");
    search("no such payee");
    expect(position()).toBe("Page 1 of 1");
    expect(screen.getByText("No results found")).toBeInTheDocument();
    expect(screen.getByText('No records match "no such payee". Try a different search term.')).toBeInTheDocument();
    search("");
    expect(position()).toBe("Page 1 of 8");
  });

  it("searches cells as shown and as stored: dates in several forms, amounts with separators", async () => {
    renderTable({ data: payments(30) });
    await rightRead();
    search("1,017.50");
    expect(rowIds()).toEqual(["p17"]);
    search("2025-03-18");
    expect(rowIds()).toEqual(["p17"]);
    search("18/03/25");
    expect(rowIds()).toEqual(["p17"]);
    search("1017.5");
    expect(rowIds()).toEqual(["p17"]);
  });

  it("says when there are no records, offering the first one when there is a row form", async () => {
    const RowForm = () => (
      <tr data-testid="add-row">
        <td>form</td>
      </tr>
    );
    renderTable({ data: [], inlineAddRow: RowForm });
    await rightRead();
    expect(screen.getByText("No records found")).toBeInTheDocument();
    expect(position()).toBe("Page 1 of 1");
    fireEvent.click(screen.getByRole("button", { name: "Add First Record" }));
    expect(screen.getByTestId("add-row")).toBeInTheDocument();
    expect(screen.queryByText("No records found")).toBeNull();
  });
});

describe("DataTable search highlighting", () => {
  function Editable({ initial }: { initial: Payment[] }) {
    const [rows, setRows] = useState(initial);
    return (
      <>
        <button
          type="button"
          onClick={() =>
            setRows((list) => list.map((row) => (row.id === "p1" ? { ...row, favoredTo: "Gulf Traders and Gulf Co" } : row)))
          }
        >
          edit
        </button>
        <button
          type="button"
          onClick={() => setRows((list) => list.map((row) => (row.id === "p1" ? { ...row, favoredTo: "gulf" } : row)))}
        >
          shorten
        </button>
        <DataTable<Payment> columns={columns} data={rows} />
      </>
    );
  }

  it("marks the matches and shows exactly the new text when a highlighted cell changes", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const data = payments(3).map((row) => ({ ...row, favoredTo: "Oasis Gulf Stationery" }));
    render(<Editable initial={data} />);
    search("GULF");
    const favored = () => cell("p1", "favoredTo");
    expect(favored().textContent).toBe("Oasis Gulf Stationery");
    expect([...favored().querySelectorAll("mark[data-search-highlight]")].map((mark) => mark.textContent)).toEqual(["Gulf"]);

    fireEvent.click(screen.getByText("edit"));
    expect(favored().textContent).toBe("Gulf Traders and Gulf Co");
    expect([...favored().querySelectorAll("mark")].map((mark) => mark.textContent)).toEqual(["Gulf", "Gulf"]);

    fireEvent.click(screen.getByText("shorten"));
    expect(favored().textContent).toBe("gulf");
    expect([...favored().querySelectorAll("mark")].map((mark) => mark.textContent)).toEqual(["gulf"]);

    search("oasis");
    expect(cell("p2", "favoredTo").textContent).toBe("Oasis Gulf Stationery");
    expect(cell("p2", "favoredTo").querySelectorAll("mark")).toHaveLength(1);
    search("");
    expect(document.querySelectorAll("mark")).toHaveLength(0);
    expect(cell("p2", "favoredTo").textContent).toBe("Oasis Gulf Stationery");
    expect(errors).not.toHaveBeenCalled();
  });

  it("reads the search text as plain text, never as a pattern", async () => {
    const data = payments(2).map((row, i) => ({ ...row, favoredTo: i === 0 ? "A|B (x)" : "AB x" }));
    renderTable({ data });
    await rightRead();
    search("a|b (");
    expect(rowIds()).toEqual(["p1"]);
    expect(cell("p1", "favoredTo").querySelector("mark")?.textContent).toBe("A|B (");
  });
});

describe("DataTable columns", () => {
  it("shows select, the allowed columns in the order of the definitions, docs and actions", async () => {
    renderTable({ data: payments(2), allowedColumns: ["amount", "pvNo"], enableRowSelection: true, onBatchDelete: vi.fn() });
    // The selection column comes with the delete right.
    await rightRead();
    const ids = [...document.querySelectorAll("thead th")].map((th) => th.getAttribute("data-column-id"));
    expect(ids).toEqual(["select", "pvNo", "amount", "docs", "actions"]);
  });

  it("offers no selection without the delete right", async () => {
    mocks.canUserDeleteRecord.mockResolvedValue(false);
    renderTable({ data: payments(2), enableRowSelection: true, onBatchDelete: vi.fn() });
    await rightRead();
    expect(screen.queryByLabelText("Select all")).toBeNull();
  });

  it("draws cells by their type: dates in the column format, amounts grouped, empty cells marked", async () => {
    const data = payments(1).map((row) => ({ ...row, pvNo: "", amount: 1234567.5 }));
    renderTable({ data });
    await rightRead();
    expect(cell("p1", "pvDate").textContent).toBe("02/03/25");
    expect(cell("p1", "amount").textContent).toBe("1,234,567.50");
    expect(cell("p1", "pvNo")).toHaveAttribute("title", "Field is empty");
    expect(cell("p1", "favoredTo")).not.toHaveAttribute("title");
  });

  it("saves the layout a second after it is shown and after the last change, not sooner", async () => {
    renderTable({ data: payments(2) });
    await rightRead();
    act(() => vi.advanceTimersByTime(999));
    expect(mocks.saveTablePreferences).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(1);
    const [tableId, settings, types] = mocks.saveTablePreferences.mock.calls[0];
    expect(tableId).toBe("bank-payments");
    expect(settings.columnOrder).toEqual(
      ["select", "slNo", "pvNo", "pvDate", "favoredTo", "amount", "status", "docs", "actions"].filter((id) => id !== "select"),
    );
    expect(settings.columnSizing).toMatchObject({ slNo: 60, pvDate: 130, amount: 120, favoredTo: 150, docs: 200 });
    expect(types.amount).toEqual({ type: "number", format: "decimal-separator" });
  });

  it("writes the layout no more when the connection drops, which takes the selection column away, and comes back", async () => {
    const ui = () => (
      <DataTable<Payment>
        columns={columns}
        data={payments(2)}
        tableId="bank-payments"
        entityType="BANK_PAYMENT"
        enableRowSelection
        onBatchDelete={vi.fn()}
      />
    );
    const { rerender } = render(ui());
    await rightRead();
    expect(screen.getByLabelText("Select all")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1000));
    expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(1);
    await act(async () => {});

    mocks.connected = false;
    act(() => forgetConnectionUser());
    rerender(ui());
    expect(screen.queryByLabelText("Select all")).toBeNull();
    act(() => vi.advanceTimersByTime(5000));
    mocks.connected = true;
    act(() => noteUserKnown());
    rerender(ui());
    await rightRead();
    expect(screen.getByLabelText("Select all")).toBeTruthy();
    act(() => vi.advanceTimersByTime(5000));
    expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(1);
  });

  it("filters a column by chosen values while its search narrows only the list", async () => {
    renderTable({ data: payments(9) });
    await rightRead();
    const statusHeader = document.querySelector('thead th[data-column-id="status"]') as HTMLElement;
    fireEvent.click(within(statusHeader).getByLabelText("Filter column"));
    const list = () => within(screen.getByRole("listbox", { name: "Column values" }));
    expect(
      list()
        .getAllByRole("option")
        .map((item) => item.textContent),
    ).toEqual(["PENDING6", "COMPLETED3"]);
    fireEvent.click(list().getByText("PENDING"));
    expect(new Set([...bodyRows()].map((row) => cell(row.getAttribute("data-row-id")!, "status").textContent))).toEqual(
      new Set(["PENDING"]),
    );
    fireEvent.change(screen.getByLabelText("Search values"), { target: { value: "comp" } });
    expect(
      list()
        .getAllByRole("option")
        .map((item) => item.textContent),
    ).toEqual(["COMPLETED3"]);
    expect(bodyRows()).toHaveLength(6);
    fireEvent.click(screen.getByText("Clear filter"));
    expect(bodyRows()).toHaveLength(9);
  });
});

describe("DataTable cells and rows", () => {
  const receipts = (realizationDate: string | null): Payment[] => [{ ...payments(1)[0], bankReconciled: "", realizationDate }];
  const withFlag = [...columns, { accessorKey: "bankReconciled", header: "BANK RECO", meta: { type: "checkbox" as const } }];

  it("ticks bank reconciliation of a realised receipt with its status in one patch", async () => {
    const onUpdate = vi.fn();
    render(
      <DataTable<Payment>
        columns={withFlag}
        data={receipts("2025-03-05T00:00:00.000Z")}
        entityType="BANK_RECEIPT"
        onUpdate={onUpdate}
      />,
    );
    await rightRead();
    fireEvent.click(screen.getByRole("checkbox", { name: "bankReconciled" }));
    expect(onUpdate).toHaveBeenCalledWith("p1", { bankReconciled: "Yes", status: "COMPLETED" });
  });

  it("refuses bank reconciliation without a realisation date and sends nothing", async () => {
    const onUpdate = vi.fn();
    render(<DataTable<Payment> columns={withFlag} data={receipts(null)} entityType="BANK_RECEIPT" onUpdate={onUpdate} />);
    await rightRead();
    fireEvent.click(screen.getByRole("checkbox", { name: "bankReconciled" }));
    expect(mocks.toast.error).toHaveBeenCalledWith("Cannot check Bank Reconciled if Realized Date is empty");
    expect(onUpdate).not.toHaveBeenCalled();
  });

  it("never saves a column whose cells take no edit: its box shows the flag and cannot change", async () => {
    const onUpdate = vi.fn();
    const readOnlyFlag = [...columns, { ...withFlag[withFlag.length - 1], noCellEdit: true }];
    const data = [{ ...receipts("2025-03-05T00:00:00.000Z")[0], bankReconciled: "Yes" }];
    render(<DataTable<Payment> columns={readOnlyFlag} data={data} entityType="BANK_RECEIPT" onUpdate={onUpdate} />);
    await rightRead();
    const box = screen.getByRole("checkbox", { name: "bankReconciled" }) as HTMLInputElement;
    expect(box.checked).toBe(true);
    expect(box.disabled).toBe(true);
    fireEvent.click(box);
    expect(onUpdate).not.toHaveBeenCalled();
    // The other inline controls of the row still edit.
    expect(within(screen.getByRole("table")).queryAllByRole("combobox").length).toBeGreaterThan(0);
  });

  it("opens the row form in place of a clicked row, focusing the clicked field", async () => {
    const seen: RowFormProps<Payment>[] = [];
    const RowForm = (props: RowFormProps<Payment>) => {
      seen.push(props);
      return (
        <tr data-testid="row-form">
          <td>
            <button type="button" onClick={props.onCancel}>
              cancel
            </button>
          </td>
        </tr>
      );
    };
    renderTable({ data: payments(3), inlineAddRow: RowForm });
    await rightRead();
    fireEvent.click(cell("p2", "favoredTo"));
    expect(screen.getByTestId("row-form")).toBeInTheDocument();
    expect(rowIds()).toEqual(["p1", "p3"]);
    const props = seen.at(-1)!;
    expect(props.initialData?.id).toBe("p2");
    expect(props.initialFocusField).toBe("favoredTo");
    expect(props.rowIndex).toBe(1);
    expect(props.columns.map((column) => column.id)).toEqual([
      "slNo",
      "pvNo",
      "pvDate",
      "favoredTo",
      "amount",
      "status",
      "docs",
      "actions",
    ]);
    fireEvent.click(screen.getByText("cancel"));
    expect(rowIds()).toEqual(["p1", "p2", "p3"]);

    fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
    expect(seen.at(-1)!.initialData).toBeUndefined();
    expect(seen.at(-1)!.rowIndex).toBe(3);
  });

  it("closes only the edit a form was opened as, and opens another row once the edited one lets it", async () => {
    const seen: RowFormProps<Payment>[] = [];
    const RowForm = (props: RowFormProps<Payment>) => {
      seen.push(props);
      return <tr data-testid="row-form" data-row-id={String(props.initialData?.id)} />;
    };
    renderTable({ data: payments(3), inlineAddRow: RowForm });
    await rightRead();
    const formOf = () => screen.getByTestId("row-form").getAttribute("data-row-id");

    fireEvent.click(cell("p1", "favoredTo"));
    const first = seen.at(-1)!;
    fireEvent.click(cell("p2", "favoredTo"));
    expect(formOf()).toBe("p2");
    // The first row's save comes back after the second row was opened.
    act(() => first.onSuccess());
    expect(formOf()).toBe("p2");

    // The edited row holds work it cannot save: another row waits for its answer.
    const second = seen.at(-1)!;
    let answer: (() => void) | null = null;
    const stop = registerLeaveGuard({
      scope: second.leaveScope,
      hold: (proceed) => {
        answer = proceed;
        return true;
      },
    });
    fireEvent.click(cell("p3", "favoredTo"));
    expect(formOf()).toBe("p2");
    stop();
    act(() => answer!());
    expect(formOf()).toBe("p3");
    act(() => second.onCancel());
    expect(formOf()).toBe("p3");
  });

  it("ends an edit for good when its record leaves the rows: the record back is a row, the add row keeps its place", async () => {
    const RowForm = (props: RowFormProps<Payment>) => (
      <tr data-testid={props.initialData ? "edit-form" : "add-form"} data-row-id={props.initialData?.id} />
    );
    const all = payments(3);
    const rerender = renderWithRowForm(all, RowForm);
    await rightRead();
    fireEvent.click(cell("p2", "favoredTo"));
    expect(screen.getByTestId("edit-form")).toBeInTheDocument();

    rerender(all.filter((payment) => payment.id !== "p2"));
    expect(screen.queryByTestId("edit-form")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
    rerender(all);
    expect(screen.queryByTestId("edit-form")).toBeNull();
    expect(screen.getByTestId("add-form")).toBeInTheDocument();
    expect(rowIds()).toEqual(["p1", "p2", "p3"]);
  });

  describe("an add row whose create went through and which stays open", () => {
    let mounts = 0;
    const seen: RowFormProps<Payment>[] = [];
    /** A form showing which record it is given and which mount of it draws. */
    const RowForm = (props: RowFormProps<Payment>) => {
      const [mount] = useState(() => ++mounts);
      seen.push(props);
      return <tr data-testid="row-form" data-form-of={props.initialData?.id ?? "new"} data-mount={mount} />;
    };
    const forms = () =>
      screen.queryAllByTestId("row-form").map((form) => [form.getAttribute("data-form-of"), form.getAttribute("data-mount")]);
    const made: Payment = { ...payments(1, 4)[0], favoredTo: "As created" };

    beforeEach(() => {
      mounts = 0;
      seen.length = 0;
    });

    it("is that record's row form where it is: the record is drawn nowhere else, and no other add row opens, until it closes", async () => {
      const all = payments(3);
      const rerender = renderWithRowForm(all, RowForm);
      await rightRead();
      fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
      const adding = seen.at(-1)!;
      expect(adding.initialData).toBeUndefined();
      // The page takes the created record into its rows as the form hears its create went through.
      const held = { ...made, favoredTo: "As the table holds it" };
      rerender([...all, held]);
      act(() => adding.onCreated?.(made));
      expect(forms()).toEqual([["p4", "1"]]);
      expect(seen.at(-1)!.initialData).toBe(held);
      expect(rowIds()).toEqual(["p1", "p2", "p3"]);

      // One add row at a time: Add Record opens none while the record's form stays; once it closes, it opens one.
      fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
      expect(forms()).toEqual([["p4", "1"]]);

      act(() => seen.findLast((props) => props.initialData?.id === "p4")!.onSuccess());
      expect(forms()).toEqual([]);
      expect(rowIds()).toEqual(["p1", "p2", "p3", "p4"]);
      fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
      expect(forms()).toEqual([["new", "2"]]);
    });

    it("ends for good when its record, once among the rows, leaves them; not while the rows have yet to hold it", async () => {
      const all = payments(3);
      const rerender = renderWithRowForm(all, RowForm);
      await rightRead();
      fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
      act(() => seen.at(-1)!.onCreated?.(made));
      expect(forms()).toEqual([["p4", "1"]]);
      rerender([...all, made]);
      expect(forms()).toEqual([["p4", "1"]]);
      expect(rowIds()).toEqual(["p1", "p2", "p3"]);
      rerender(all);
      expect(forms()).toEqual([]);
      rerender([...all, made]);
      expect(forms()).toEqual([]);
      expect(rowIds()).toEqual(["p1", "p2", "p3", "p4"]);
    });
  });

  it("shows a row's alert as text above the cell the pointer enters", async () => {
    const alert: RowAlert = {
      type: "past_due",
      severity: "warning",
      message: "<img src=x> Cheque date passed",
      recordId: "p1",
      table: "BankPayment",
    };
    renderTable({ data: payments(2), rowAlerts: new Map([["p1", alert]]) });
    await rightRead();
    expect(document.querySelector('tr[data-row-id="p1"]')).toHaveClass("row-alert-warning");
    const box = document.querySelector("[data-row-alert-tooltip]") as HTMLElement;
    expect(box.style.display).toBe("none");
    fireEvent.pointerOver(cell("p1", "favoredTo"));
    expect(box.style.display).toBe("block");
    expect(box.textContent).toBe("<img src=x> Cheque date passed");
    expect(box.querySelector("img")).toBeNull();
    fireEvent.pointerOver(cell("p2", "favoredTo"));
    expect(box.style.display).toBe("none");
    fireEvent.pointerOver(cell("p1", "docs"));
    expect(box.style.display).toBe("none");
  });

  it.each([
    [
      "the narration's text, whose whole text the engine shows from its title",
      () => cell("p1", "narration").querySelector("[title]"),
    ],
    ["an empty cell, whose mark the engine shows from its title", () => cell("p1", "pvNo")],
  ])("keeps a row's alert away from %s, and shows it over the row's other cells", async (_name, titled) => {
    const alert: RowAlert = { type: "past_due", severity: "warning", message: "Look", recordId: "p1", table: "BankPayment" };
    const data = payments(1).map((row) => ({ ...row, pvNo: "", narration: "CHQ# 107 paid to Oasis Stationery" }));
    renderTable({
      data,
      columns: [...columns, narrationColumn<Payment>((row) => row.narration ?? "")],
      rowAlerts: new Map([["p1", alert]]),
    });
    await rightRead();
    const box = document.querySelector("[data-row-alert-tooltip]") as HTMLElement;
    fireEvent.pointerOver(cell("p1", "favoredTo"));
    expect(box.style.display).toBe("block");
    fireEvent.pointerOver(titled()!);
    expect(box.style.display).toBe("none");
    fireEvent.pointerOver(cell("p1", "amount"));
    expect(box.style.display).toBe("block");
  });

  it.each([
    ["light", "warning", "rgb(255, 251, 235)"],
    ["dark", "warning", "rgb(69, 26, 3)"],
    ["light", "info", "rgb(239, 246, 255)"],
    ["dark", "info", "rgb(23, 37, 84)"],
  ] as const)("draws a row's alert box in the %s theme's %s colours", async (theme, severity, background) => {
    document.documentElement.classList.add(theme);
    try {
      const alert: RowAlert = { type: "past_due", severity, message: "Look", recordId: "p1", table: "BankPayment" };
      renderTable({ data: payments(1), rowAlerts: new Map([["p1", alert]]) });
      await rightRead();
      fireEvent.pointerOver(cell("p1", "favoredTo"));
      expect((document.querySelector("[data-row-alert-tooltip]") as HTMLElement).style.background).toBe(background);
    } finally {
      document.documentElement.classList.remove(theme);
    }
  });
});

describe("DataTable selection and batch delete", () => {
  async function selectTwo(onBatchDelete: (ids: string[]) => unknown) {
    renderTable({ data: payments(5), enableRowSelection: true, onBatchDelete });
    // The selection column comes with the delete right.
    await rightRead();
    const boxes = screen.getAllByRole("checkbox", { name: "Select row" });
    fireEvent.click(boxes[0]);
    fireEvent.click(boxes[2]);
    expect(screen.getByText("2 items selected")).toBeInTheDocument();
    expect(screen.getByText("2 of 5 row(s) selected.")).toBeInTheDocument();
    expect((screen.getByRole("checkbox", { name: "Select all" }) as HTMLInputElement).indeterminate).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Delete Selected" }));
    expect(screen.getByText("Delete 2 records?")).toBeInTheDocument();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Delete 2" }));
    });
  }

  it("deletes the selected rows and clears the selection", async () => {
    const onBatchDelete = vi.fn().mockResolvedValue(undefined);
    await selectTwo(onBatchDelete);
    expect(onBatchDelete).toHaveBeenCalledWith(["p1", "p3"]);
    expect(screen.queryByText(/items? selected/)).toBeNull();
  });

  it("keeps the selection when the delete fails", async () => {
    const onBatchDelete = vi.fn().mockRejectedValue(new Error("refused"));
    await selectTwo(onBatchDelete);
    expect(onBatchDelete).toHaveBeenCalledTimes(1);
    expect(screen.getByText("2 items selected")).toBeInTheDocument();
  });

  it("selects and clears the current page from the header", async () => {
    renderTable({ data: payments(20), enableRowSelection: true, onBatchDelete: vi.fn() });
    // The selection column comes with the delete right.
    await rightRead();
    fireEvent.click(screen.getByRole("checkbox", { name: "Select all" }));
    expect(screen.getByText("12 items selected")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("checkbox", { name: "Select all" }));
    expect(screen.queryByText(/items selected/)).toBeNull();
  });
});

describe("DataTable record focus", () => {
  function Host({ initial }: { initial: Payment[] }) {
    const [rows, setRows] = useState(initial);
    return (
      <>
        <button type="button" onClick={() => setRows(payments(40))}>
          load
        </button>
        <button type="button" onClick={() => setRows((list) => list.map((row) => ({ ...row })))}>
          touch
        </button>
        <DataTable<Payment> columns={columns} data={rows} />
      </>
    );
  }

  it("serves a focus asked for before the record arrived, once", async () => {
    render(<Host initial={payments(5)} />);
    act(() => requestRecordFocus("p30"));
    expect(getPendingRecordFocus()).toBe("p30");
    expect(document.querySelector(".row-focus-flash")).toBeNull();

    fireEvent.click(screen.getByText("load"));
    expect(getPendingRecordFocus()).toBeNull();
    expect(position()).toBe("Page 3 of 4");
    expect(document.querySelector(".row-focus-flash")?.getAttribute("data-row-id")).toBe("p30");

    // The mark goes after 4.2 s; a later change of the records does not jump back.
    act(() => vi.advanceTimersByTime(4200));
    expect(document.querySelector(".row-focus-flash")).toBeNull();
    fireEvent.click(screen.getByLabelText("Go to first page"));
    fireEvent.click(screen.getByText("touch"));
    expect(position()).toBe("Page 1 of 4");
  });

  it("serves a focus event for a shown record and clears it", async () => {
    render(<Host initial={payments(40)} />);
    act(() => requestRecordFocus("p14"));
    expect(position()).toBe("Page 2 of 4");
    expect(getPendingRecordFocus()).toBeNull();
    expect(document.querySelector(".row-focus-flash")?.getAttribute("data-row-id")).toBe("p14");
  });

  it("marks a record hidden by a search without turning the page", async () => {
    render(<Host initial={payments(40)} />);
    search("gulf");
    act(() => requestRecordFocus("p13"));
    expect(position()).toBe("Page 1 of 1");
    search("");
    expect(document.querySelector(".row-focus-flash")).toBeNull();
    fireEvent.click(screen.getByLabelText("Go to next page"));
    expect(document.querySelector(".row-focus-flash")?.getAttribute("data-row-id")).toBe("p13");
  });
});
