import "@/tests/domStubs";
import { advance, afterAnswerOf, type } from "@/tests/formTyping";
import { afterGivenReplies, untilShown } from "@/tests/untilShown";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  getNextSlNo: vi.fn(),
  checkFieldUniqueness: vi.fn(),
  recordFieldMemory: vi.fn(),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
  toast: { error: vi.fn(), success: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  getNextSlNo: (...args: unknown[]) => mocks.getNextSlNo(...args),
  checkFieldUniqueness: (...args: unknown[]) => mocks.checkFieldUniqueness(...args),
  recordFieldMemory: (...args: unknown[]) => mocks.recordFieldMemory(...args),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: mocks.logger,
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));

import { DATA_CHANGED, onWindowEvent, type DataChange } from "@/lib/events";
import { resetFocusTrackingForTests } from "../editing/inputFocusUtils";
import type { RowFormColumn } from "../table/types";
import { RecordRowForm, type RowFormConfig } from "./RecordRowForm";

// A small record kind of its own, so each option is seen apart from any page.
interface Values extends Record<string, unknown> {
  slNo: string;
  amount: string;
  note: string;
  narration: string;
}
interface Row extends Record<string, unknown> {
  id: string;
  year: number;
  slNo?: string;
  amount?: number;
  note?: string;
  narration?: string;
}

const create = vi.fn();
const update = vi.fn();

const BASE: RowFormConfig<Values, Row> = {
  entityType: "BANK_DEPOSIT",
  recordType: "BankDailyDeposit",
  fields: { slNo: { kind: "position" }, amount: { kind: "input", number: true }, narration: { kind: "narration" } },
  delayedSaveFields: [],
  uniqueFields: [],
  initialValues: (row) => ({
    slNo: row?.slNo ?? "",
    amount: row?.amount === undefined ? "0" : String(row.amount),
    note: row?.note ?? "",
    narration: row?.narration ?? "",
  }),
  validate: (values): Record<string, string> => (Number(values.amount) > 0 ? {} : { amount: "Amount must be greater than 0" }),
  isFieldEmpty: () => false,
  narration: (values) => values.narration,
  buildRequest: (values, year, narration) => ({ year, amount: Number(values.amount), note: values.note, narration }),
  create: (request) => create(request),
  update: (id, patch) => update(id, patch),
  log: { created: "Created thing", updated: "Updated thing" },
};

const STORED: Row = { id: "r1", year: 2025, slNo: "3", amount: 40, note: "kept", narration: "" };
const COLUMNS: RowFormColumn[] = ["slNo", "note", "amount", "narration", "actions"].map((id) => ({
  id,
  header: id,
  width: 100,
}));

let changes: DataChange[];
let stopListening: () => void;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "Date"] });
  vi.spyOn(document, "hasFocus").mockImplementation(() => true);
  resetFocusTrackingForTests();
  for (const mock of [create, update, mocks.getNextSlNo, mocks.toast.error, mocks.toast.success, mocks.logger.info])
    mock.mockReset();
  mocks.getNextSlNo.mockResolvedValue(9);
  create.mockImplementation(async (request: object) => ({ id: "made1", ...request }));
  update.mockImplementation(async (id: string, patch: object) => ({ ...STORED, id, ...patch }));
  changes = [];
  stopListening = onWindowEvent(DATA_CHANGED, (change) => changes.push(change));
});

afterEach(() => {
  stopListening();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function renderForm(options: Partial<RowFormConfig<Values, Row>>, row?: Row) {
  const onSuccess = vi.fn();
  const onCancel = vi.fn();
  const view = render(
    <>
      <button type="button">outside</button>
      <table>
        <tbody>
          <RecordRowForm<Values, Row>
            config={{ ...BASE, ...options }}
            year={2025}
            rows={row ? [row] : []}
            initialData={row}
            rowIndex={0}
            columns={COLUMNS}
            columnTypes={{}}
            documentConfigs={[]}
            pageConfig={null}
            requiredFields={{}}
            onSuccess={onSuccess}
            onCancel={onCancel}
          />
        </tbody>
      </table>
    </>,
  );
  const input = (id: string) => view.container.querySelector(`td[data-column-id="${id}"] input`) as HTMLInputElement;
  const narration = () => view.container.querySelector(`td[data-column-id="narration"]`)?.textContent;
  return { input, narration, onSuccess, onCancel, outside: screen.getByRole("button", { name: "outside" }) };
}

describe("the field-change hook", () => {
  it("lets the page fill the narration as the fields change", async () => {
    const onFieldChange = (values: Values, field: string) =>
      field === "note" && values.narration === "" && values.note.length > 2
        ? { ...values, narration: `N ${values.note}` }
        : values;
    const { input, narration } = renderForm({ onFieldChange });
    type(input("note"), "ab");
    expect(narration()).toBe("Auto-generated on save");
    type(input("note"), "abc");
    expect(narration()).toBe("N abc");
    type(input("note"), "abcd");
    expect(narration()).toBe("N abc");
  });
});

describe("the serial number of a new row", () => {
  it.each([
    ["taken into the snapshot by default: Escape closes at once", undefined, false],
    ["a change when the page opts out: Escape asks first", false, true],
  ])("is %s", async (_name, snapshotOnSerialNumber, asks) => {
    const { input, onCancel } = renderForm({ snapshotOnSerialNumber });
    await afterAnswerOf(mocks.getNextSlNo);
    fireEvent.keyDown(input("note"), { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(asks ? 0 : 1);
    expect(screen.queryByText("Unsaved Changes") !== null).toBe(asks);
  });
});

describe("saving a new row when a field is left", () => {
  it("creates the row once its values are valid, and closes", async () => {
    const { input, onSuccess } = renderForm({ saveNewRowOnLeave: true });
    await afterAnswerOf(mocks.getNextSlNo);
    type(input("note"), "first");
    act(() => input("amount").focus());
    await afterGivenReplies();
    // Not valid yet: nothing is sent, and the amount not reached yet is not marked.
    expect(create).not.toHaveBeenCalled();
    expect(mocks.toast.error).not.toHaveBeenCalled();
    expect(input("amount").getAttribute("aria-invalid")).toBeNull();
    type(input("amount"), "12");
    act(() => input("note").focus());
    await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(create).toHaveBeenCalledTimes(1);
    expect(create).toHaveBeenCalledWith({ year: 2025, amount: 12, note: "first", narration: "" });
  });

  it("refuses with the one toast while a field left holds an error", async () => {
    const { input } = renderForm({ saveNewRowOnLeave: true });
    await afterAnswerOf(mocks.getNextSlNo);
    act(() => input("amount").focus());
    act(() => input("note").focus());
    type(input("note"), "x");
    act(() => input("amount").focus());
    await untilShown(() => expect(mocks.toast.error).toHaveBeenCalled());
    act(() => input("note").focus());
    act(() => input("amount").focus());
    await untilShown(() => expect(mocks.toast.error.mock.calls.length).toBeGreaterThan(1));
    // Each refusal renews the one toast instead of stacking another copy of it.
    const calls = [...mocks.toast.error.mock.calls] as [string, { id: string; onAutoClose: () => void }][];
    const ids = calls.map(([text, options]) => [text, options.id]);
    expect(new Set(ids.map(String)).size).toBe(1);
    expect(ids[0]?.[0]).toBe("Some fields need attention");

    // Once that toast has begun to leave, a renewal would go with it: the next refusal is a toast of its own.
    act(() => calls[0]?.[1].onAutoClose());
    act(() => input("note").focus());
    act(() => input("amount").focus());
    await untilShown(() => expect(mocks.toast.error.mock.calls.length).toBeGreaterThan(calls.length));
    const renewed = mocks.toast.error.mock.calls.at(-1) as [string, { id: string }];
    expect(renewed[0]).toBe("Some fields need attention");
    expect(renewed[1].id).not.toBe(ids[0]?.[1]);
    await afterGivenReplies();
    expect(create).not.toHaveBeenCalled();
  });

  it("leaves a new row alone when the page does not ask for it", async () => {
    const { input } = renderForm({});
    type(input("amount"), "12");
    act(() => input("note").focus());
    await afterAnswerOf(mocks.getNextSlNo);
    expect(create).not.toHaveBeenCalled();
  });
});

describe("saves asked for while the add row's create is under way", () => {
  async function createThenChange(options: Partial<RowFormConfig<Values, Row>>) {
    let answer: (value: Row) => void = () => undefined;
    create.mockImplementationOnce(
      (request: object) => new Promise((resolve) => (answer = () => resolve({ id: "made1", ...request } as Row))),
    );
    const view = renderForm(options);
    await afterAnswerOf(mocks.getNextSlNo);
    type(view.input("amount"), "12");
    fireEvent.keyDown(view.input("amount"), { key: "Enter" });
    await untilShown(() => expect(create).toHaveBeenCalled());
    type(view.input("note"), "typed meanwhile");
    fireEvent.keyDown(view.input("note"), { key: "Enter" });
    fireEvent.keyDown(view.input("note"), { key: "Enter" });
    answer({} as Row);
    await untilShown(() => expect(changes.map((change) => change.action)).toContain("create"));
    await afterGivenReplies();
    return view;
  }

  it("update the created record once it is made, then the row closes", async () => {
    const { onSuccess } = await createThenChange({ updateAfterCreate: true });
    await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(create).toHaveBeenCalledTimes(1);
    expect(update.mock.calls).toEqual([["made1", { note: "typed meanwhile" }]]);
    expect(changes.map((change) => change.action)).toEqual(["create", "update"]);
  });

  it.each<[string, Partial<RowFormConfig<Values, Row>>]>([
    ["by default", {}],
    ["in a form that updates what it creates", { updateAfterCreate: true }],
  ])(
    "but a field left meanwhile is saved to the created record once it is made, %s; the row then closes",
    async (_name, options) => {
      let answer: () => void = () => undefined;
      create.mockImplementationOnce(
        (request: object) => new Promise((resolve) => (answer = () => resolve({ id: "made1", ...request }))),
      );
      const { input, outside, onSuccess } = renderForm(options);
      await afterAnswerOf(mocks.getNextSlNo);
      type(input("amount"), "12");
      fireEvent.keyDown(input("amount"), { key: "Enter" });
      await untilShown(() => expect(create).toHaveBeenCalled());
      type(input("note"), "left meanwhile");
      act(() => outside.focus());
      answer();
      await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
      expect(create).toHaveBeenCalledTimes(1);
      expect(create.mock.calls[0][0]).toMatchObject({ amount: 12, note: "" });
      expect(update.mock.calls).toEqual([["made1", { note: "left meanwhile" }]]);
      expect(changes.map((change) => change.action)).toEqual(["create", "update"]);
    },
  );

  it("are dropped by default: one create; the row stays open with what was typed meanwhile, which the next Enter saves", async () => {
    const { input, onSuccess } = await createThenChange({});
    expect(create).toHaveBeenCalledTimes(1);
    expect(update).not.toHaveBeenCalled();
    expect(onSuccess).not.toHaveBeenCalled();
    expect(input("note").value).toBe("typed meanwhile");
    fireEvent.keyDown(input("note"), { key: "Enter" });
    await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(update.mock.calls).toEqual([["made1", { note: "typed meanwhile" }]]);
  });
});

describe("the per-field Escape hook", () => {
  const escapeField = (values: Values, field: string) =>
    field === "amount" && values.amount !== "0" ? { ...values, amount: "0" } : null;

  it("takes the page's values first, and cancels once they change nothing", async () => {
    const { input, onCancel } = renderForm({ escapeField }, STORED);
    fireEvent.keyDown(input("amount"), { key: "Escape" });
    expect(input("amount").value).toBe("0");
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.keyDown(input("amount"), { key: "Escape" });
    // The amount differs from the stored one now: the form asks before it goes.
    expect(screen.getByText("Unsaved Changes")).toBeTruthy();
  });

  it("leaves Escape in other fields to cancel", async () => {
    const { input, onCancel } = renderForm({ escapeField }, STORED);
    fireEvent.keyDown(input("note"), { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});

describe("an existing row's save with nothing to send", () => {
  it.each([
    ["raises a local update by default", undefined, 1],
    ["raises nothing when the page opts out", false, 0],
  ])("%s", async (_name, emptyPatchEvent, events) => {
    const { input, onSuccess } = renderForm({ emptyPatchEvent }, STORED);
    // Changed and changed back in a way the request does not see: 40 and 40.0 send the same amount.
    type(input("amount"), "40.0");
    fireEvent.keyDown(input("amount"), { key: "Enter" });
    await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    await afterGivenReplies();
    expect(update).not.toHaveBeenCalled();
    expect(changes).toHaveLength(events);
  });
});

describe("the narration of an edit", () => {
  it.each([
    ["held by the form is sent only when changed", (values: Values) => values.narration, { note: "changed" }],
    ["worked out by the save is sent when it differs from the row", () => "built", { note: "changed", narration: "built" }],
  ])("%s", async (_name, narration, patch) => {
    const { narration: _stored, ...withoutNarration } = STORED;
    const { input } = renderForm({ narration }, withoutNarration);
    type(input("note"), "changed");
    fireEvent.keyDown(input("note"), { key: "Enter" });
    await untilShown(() => expect(update.mock.calls).toEqual([["r1", patch]]));
  });
});

describe("the log lines", () => {
  it.each([
    ["are written when the page gives them", BASE.log, ["Updated thing"]],
    ["are left out without texts", undefined, []],
  ])("%s", async (_name, log, lines) => {
    const { input, onSuccess } = renderForm({ log }, STORED);
    type(input("note"), "changed");
    fireEvent.keyDown(input("note"), { key: "Enter" });
    // The row closes once the save has ended; its log lines are written after the field's memory is kept.
    await untilShown(() => expect(onSuccess).toHaveBeenCalled());
    await afterGivenReplies();
    expect(update).toHaveBeenCalledTimes(1);
    await untilShown(() => expect(mocks.logger.info.mock.calls.map(([line]) => line)).toEqual(lines));
  });
});

describe("a page's own cell that reports its leave a moment after its blur", () => {
  // As the fields with a suggestion list do: their leave comes 200 ms after the focus went.
  const LATE_LEAVE: Partial<RowFormConfig<Values, Row>> = {
    fields: {
      ...BASE.fields,
      note: {
        kind: "custom",
        render: (cell) => (
          <input
            aria-label="note"
            value={String(cell.value)}
            onChange={(event) => cell.setValue(event.target.value)}
            onBlur={() => setTimeout(cell.leave, 200)}
          />
        ),
      },
    },
  };

  it.each([
    ["straight to the next field", []],
    // Tab from the field first reaches a control of the row's own: its blur comes before the field's leave.
    ["through a button of the row on the way", ["actions"]],
  ])(
    "saves what it was left with, the focus going %s; keys typed meanwhile into the next field wait for that field's own leave",
    async (_route, through) => {
      const { input, outside } = renderForm(LATE_LEAVE, STORED);
      type(input("note"), "changed");
      for (const cell of through)
        act(() => document.querySelector<HTMLButtonElement>(`td[data-column-id="${cell}"] button`)!.focus());
      act(() => input("amount").focus());
      fireEvent.change(input("amount"), { target: { value: "4" } });
      await advance(200);
      await untilShown(() => expect(update.mock.calls).toEqual([["r1", { note: "changed" }]]));
      fireEvent.change(input("amount"), { target: { value: "45" } });
      act(() => outside.focus());
      await untilShown(() =>
        expect(update.mock.calls).toEqual([
          ["r1", { note: "changed" }],
          ["r1", { amount: 45 }],
        ]),
      );
    },
  );
});

describe("a save that would close the row, ending while the row holds text typed since its ask", () => {
  type View = ReturnType<typeof renderForm>;
  interface Case {
    options: Partial<RowFormConfig<Values, Row>>;
    row?: Row;
    /** Asks for the save that is held, and for any that waits behind it. */
    ask(view: View): void;
    /** Meanwhile the user types on in this field and stays in it. */
    typing: { field: "note" | "amount"; text: string };
    /** What the form has sent once the held save's answer has come. */
    sent: unknown[][];
    /** What leaving the row then sends, before the row closes. */
    sentOnLeave: unknown[];
  }

  const leaveRowAfter = (field: string, text: string) => (view: View) => {
    type(view.input(field), text);
    act(() => view.outside.focus());
  };

  it.each<[string, Case]>([
    [
      "a leave of the row, the user having clicked back into it",
      {
        options: {},
        row: STORED,
        ask: leaveRowAfter("note", "changed"),
        typing: { field: "amount", text: "45" },
        sent: [["r1", { note: "changed" }]],
        sentOnLeave: ["r1", { amount: 45 }],
      },
    ],
    [
      "Enter, the user typing on in the same field",
      {
        options: {},
        row: STORED,
        ask: (view) => {
          type(view.input("note"), "changed");
          fireEvent.keyDown(view.input("note"), { key: "Enter" });
        },
        typing: { field: "note", text: "changed more" },
        sent: [["r1", { note: "changed" }]],
        sentOnLeave: ["r1", { note: "changed more" }],
      },
    ],
    [
      "Enter pressed while a save ran, the user typing on after it",
      {
        options: {},
        row: STORED,
        ask: (view) => {
          type(view.input("note"), "changed");
          act(() => view.input("amount").focus());
          type(view.input("amount"), "45");
          fireEvent.keyDown(view.input("amount"), { key: "Enter" });
        },
        typing: { field: "amount", text: "456" },
        sent: [
          ["r1", { note: "changed" }],
          ["r1", { amount: 45 }],
        ],
        sentOnLeave: ["r1", { amount: 456 }],
      },
    ],
    [
      "the add row's create by Enter",
      {
        options: {},
        ask: (view) => {
          type(view.input("amount"), "12");
          fireEvent.keyDown(view.input("amount"), { key: "Enter" });
        },
        typing: { field: "note", text: "typed" },
        sent: [[{ year: 2025, amount: 12, note: "", narration: "" }]],
        sentOnLeave: ["made1", { note: "typed" }],
      },
    ],
    [
      "the add row's create by a leave, in a form that updates what it created",
      {
        options: { saveNewRowOnLeave: true, updateAfterCreate: true },
        ask: (view) => {
          type(view.input("amount"), "12");
          act(() => view.input("note").focus());
        },
        typing: { field: "note", text: "first" },
        sent: [[{ year: 2025, amount: 12, note: "", narration: "" }]],
        sentOnLeave: ["made1", { note: "first" }],
      },
    ],
    [
      "the update after the add row's create",
      {
        options: { saveNewRowOnLeave: true, updateAfterCreate: true },
        ask: (view) => {
          type(view.input("amount"), "12");
          act(() => view.input("note").focus());
          type(view.input("note"), "first");
          act(() => view.input("amount").focus());
        },
        typing: { field: "amount", text: "125" },
        sent: [[{ year: 2025, amount: 12, note: "", narration: "" }], ["made1", { note: "first" }]],
        sentOnLeave: ["made1", { amount: 125 }],
      },
    ],
  ])("%s: the row stays open with the text; leaving it saves the text and closes", async (_name, test) => {
    const held = test.row ? update : create;
    let answer: () => void = () => undefined;
    held.mockImplementationOnce(
      (...args: unknown[]) =>
        new Promise((resolve) => {
          answer = () => resolve(test.row ? { ...STORED, ...(args[1] as object) } : { id: "made1", ...(args[0] as object) });
        }),
    );
    const view = renderForm(test.options, test.row);
    if (!test.row) await afterAnswerOf(mocks.getNextSlNo);
    test.ask(view);
    await untilShown(() => expect(held).toHaveBeenCalled());
    // Back in the row, typing, when the answer comes.
    const typing = view.input(test.typing.field);
    type(typing, test.typing.text);
    answer();
    const calls = () => [...create.mock.calls, ...update.mock.calls];
    await untilShown(() => expect(calls()).toEqual(test.sent));
    await afterGivenReplies();
    expect(calls()).toEqual(test.sent);
    expect(view.onSuccess).not.toHaveBeenCalled();
    expect(typing.isConnected && typing.value).toBe(test.typing.text);
    expect(document.activeElement).toBe(typing);

    act(() => view.outside.focus());
    await untilShown(() => expect(view.onSuccess).toHaveBeenCalledTimes(1));
    expect(calls()).toEqual([...test.sent, test.sentOnLeave]);
  });

  it.each<[string, (view: View) => void]>([
    ["nothing typed since", () => undefined],
    ["the user back in the row without typing", (view) => act(() => view.input("amount").focus())],
  ])("closes as it asked when the answer comes with %s", async (_name, meanwhile) => {
    let answer: () => void = () => undefined;
    update.mockImplementationOnce(
      (_id: string, patch: object) => new Promise((resolve) => (answer = () => resolve({ ...STORED, ...patch }))),
    );
    const view = renderForm({}, STORED);
    leaveRowAfter("note", "changed")(view);
    await untilShown(() => expect(update).toHaveBeenCalled());
    meanwhile(view);
    answer();
    await untilShown(() => expect(view.onSuccess).toHaveBeenCalledTimes(1));
    expect(update.mock.calls).toEqual([["r1", { note: "changed" }]]);
  });
});
