import "@/tests/domStubs";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const getFieldMemory = vi.fn();
const recordFieldMemory = vi.fn();
vi.mock("@/lib/api", () => ({
  getFieldMemory: (...args: unknown[]) => getFieldMemory(...args),
  recordFieldMemory: (...args: unknown[]) => recordFieldMemory(...args),
}));

import { FieldMemoryInput, LEAVE_DELAY_MS } from "./FieldMemoryInput";
import { resetFocusTrackingForTests } from "./inputFocusUtils";
import { fieldMemoryQuery } from "@/lib/queries";
import { queryWrapper } from "@/tests/queryWrapper";

/** Render options giving the field a cache of server reads of this test's own. */
const withCache = () => ({ wrapper: queryWrapper().wrapper });
import { untilShown } from "@/tests/untilShown";

const memory = (value: string, useCount = 1, id = value) => ({
  id,
  tableId: "t",
  columnId: "description",
  value,
  useCount,
  isActive: true,
});

let windowFocused = true;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  resetFocusTrackingForTests();
  windowFocused = true;
  vi.spyOn(document, "hasFocus").mockImplementation(() => windowFocused);
  getFieldMemory.mockReset();
  recordFieldMemory.mockReset();
  getFieldMemory.mockImplementation((_table: string, _column: string, linkedColumn?: string) =>
    Promise.resolve(
      linkedColumn
        ? [memory("Freight", 4), memory("Office rent", 2)]
        : [memory("Office rent"), memory("Stationery"), memory("Freight charges")],
    ),
  );
  recordFieldMemory.mockImplementation((request: { value: string }) => Promise.resolve(memory(request.value, 9, "new")));
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

interface Setup {
  value?: string;
  linkedValue?: string;
  variant?: "combobox" | "popover";
}

/** The field spins until the column's memories have been read. */
const memoriesRead = () => untilShown(() => expect(screen.queryByLabelText("Loading")).toBeNull());

async function setup({ value = "", linkedValue, variant }: Setup = {}) {
  const changes: string[] = [];
  const onEnter = vi.fn();
  const onEscape = vi.fn();
  const onBlur = vi.fn();
  function Host() {
    const [text, setText] = useState(value);
    return (
      <div>
        <FieldMemoryInput
          tableId="bank-payments"
          columnId="description"
          value={text}
          variant={variant}
          linkedColumnId={linkedValue === undefined ? undefined : "favoredTo"}
          linkedValue={linkedValue}
          onChange={(next) => {
            changes.push(next);
            setText(next);
          }}
          onEnter={onEnter}
          onEscape={onEscape}
          onBlur={onBlur}
        />
        <button type="button">elsewhere</button>
      </div>
    );
  }
  render(<Host />, withCache());
  await memoriesRead();
  const input = screen.getByRole("combobox") as HTMLInputElement;
  const options = () => screen.queryAllByRole("option").map((option) => option.textContent);
  const key = (name: string) => fireEvent.keyDown(input, { key: name });
  return { input, options, key, changes, onEnter, onEscape, onBlur };
}

describe("FieldMemoryInput suggestions", () => {
  it("asks for the column's memories and the linked ones, and lists linked values first, each once", async () => {
    const { input, options } = await setup({ linkedValue: "Gulf Logistics" });
    expect(getFieldMemory).toHaveBeenCalledWith("bank-payments", "description");
    expect(getFieldMemory).toHaveBeenCalledWith("bank-payments", "description", "favoredTo", "Gulf Logistics");
    fireEvent.focus(input);
    await untilShown(() => expect(options()).toEqual(["Freight4x", "Office rent2x", "Stationery", "Freight charges"]));
    const list = screen.getByRole("listbox");
    expect(within(list).getByText("Suggested")).toBeInTheDocument();
    expect(within(list).getByText("All")).toBeInTheDocument();
  });

  it("asks for no linked memories while the linked value is blank", async () => {
    await setup({ linkedValue: "  " });
    expect(getFieldMemory).toHaveBeenCalledTimes(1);
  });

  it("drops the linked suggestions once the linked value is cleared", async () => {
    const props = {
      tableId: "bank-payments",
      columnId: "description",
      value: "",
      onChange: () => undefined,
      linkedColumnId: "favoredTo",
    };
    const { rerender } = render(<FieldMemoryInput {...props} linkedValue="Gulf Logistics" />, withCache());
    await memoriesRead();
    fireEvent.focus(screen.getByRole("combobox"));
    const options = () => screen.queryAllByRole("option").map((option) => option.textContent);
    await untilShown(() => expect(options()).toEqual(["Freight4x", "Office rent2x", "Stationery", "Freight charges"]));
    rerender(<FieldMemoryInput {...props} linkedValue="" />);
    expect(options()).toEqual(["Office rent", "Stationery", "Freight charges"]);
  });

  it("names its open suggestion list as the list the field controls", async () => {
    const { input } = await setup();
    expect(input).not.toHaveAttribute("aria-controls");
    fireEvent.focus(input);
    expect(input).toHaveAttribute("aria-expanded", "true");
    expect(input.getAttribute("aria-controls")).toBe(screen.getByRole("listbox").id);
    expect(screen.getByRole("listbox").id).not.toBe("");
  });

  it("filters by the typed text, passes every change on and says when nothing matches", async () => {
    const { input, options, changes } = await setup();
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "FREIGHT" } });
    expect(changes).toEqual(["FREIGHT"]);
    expect(options()).toEqual(["Freight charges"]);
    fireEvent.change(input, { target: { value: "xyz" } });
    expect(screen.getByText("No matching descriptions")).toBeInTheDocument();
  });

  it("says there is nothing recent when the column has no memories", async () => {
    getFieldMemory.mockResolvedValue([]);
    const { input } = await setup();
    fireEvent.focus(input);
    expect(screen.getByText("No recent descriptions")).toBeInTheDocument();
  });

  it("keeps the list as it was when loading fails", async () => {
    getFieldMemory.mockRejectedValue(new Error("offline"));
    const { input } = await setup();
    fireEvent.focus(input);
    expect(screen.getByText("No recent descriptions")).toBeInTheDocument();
    expect(screen.queryByLabelText("Loading")).toBeNull();
  });
});

describe("FieldMemoryInput keys", () => {
  it("Enter with typed text and no suggestion highlighted keeps the typed text", async () => {
    const { input, key, changes, onEnter } = await setup();
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "Freight" } });
    key("Enter");
    expect(changes).toEqual(["Freight"]);
    expect(input.value).toBe("Freight");
    expect(onEnter).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("Enter in a closed, empty field calls onEnter and changes nothing else", async () => {
    const { key, changes, onEnter } = await setup();
    key("Enter");
    expect(onEnter).toHaveBeenCalledTimes(1);
    expect(changes).toEqual([]);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("arrows move the highlight round the list with a preview, and Enter chooses", async () => {
    const { input, key, changes, onEnter } = await setup({ value: "Old" });
    fireEvent.focus(input);
    key("ArrowUp");
    expect(input.value).toBe("Freight charges");
    key("ArrowDown");
    expect(input.value).toBe("Office rent");
    key("ArrowDown");
    expect(screen.getAllByRole("option")[1]).toHaveAttribute("aria-selected", "true");
    expect(changes).toEqual([]);
    key("Enter");
    expect(changes).toEqual(["Stationery"]);
    expect(onEnter).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("an arrow opens a closed list with the first or last suggestion active", async () => {
    const { input, key } = await setup();
    key("ArrowDown");
    expect(screen.getAllByRole("option")[0]).toHaveAttribute("aria-selected", "true");
    expect(input.value).toBe("Office rent");
    key("Escape");
    key("ArrowUp");
    expect(screen.getAllByRole("option")[2]).toHaveAttribute("aria-selected", "true");
  });

  it("Escape closes and clears the list and calls onEscape", async () => {
    const { input, key, onEscape } = await setup({ value: "Kept" });
    fireEvent.focus(input);
    key("ArrowDown");
    key("Escape");
    expect(onEscape).toHaveBeenCalledTimes(1);
    expect(input.value).toBe("Kept");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("Tab with a highlighted suggestion chooses it and lets the focus move on", async () => {
    const { input, key, changes } = await setup();
    input.focus();
    key("ArrowDown");
    key("Tab");
    expect(changes).toEqual(["Office rent"]);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("Tab without a highlight closes the list and changes nothing", async () => {
    const { input, key, changes } = await setup({ value: "Mine" });
    fireEvent.focus(input);
    key("Tab");
    expect(changes).toEqual([]);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("a click on a suggestion chooses it", async () => {
    const { input, changes } = await setup();
    fireEvent.focus(input);
    fireEvent.click(screen.getByText("Stationery"));
    expect(changes).toEqual(["Stationery"]);
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});

describe("FieldMemoryInput leaving", () => {
  it("records the trimmed value and calls onBlur 200 ms after the field is left", async () => {
    const { input, onBlur } = await setup({ value: "  Courier fees " });
    fireEvent.focus(input);
    fireEvent.blur(input);
    act(() => {
      vi.advanceTimersByTime(LEAVE_DELAY_MS - 1);
    });
    expect(onBlur).not.toHaveBeenCalled();
    expect(recordFieldMemory).not.toHaveBeenCalled();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(recordFieldMemory).toHaveBeenCalledWith({
      tableId: "bank-payments",
      columnId: "description",
      value: "Courier fees",
    });
    expect(onBlur).toHaveBeenCalledTimes(1);
    // The recorded memory now leads the suggestions.
    fireEvent.focus(input);
    await untilShown(() => expect(screen.getAllByRole("option")[0]).toHaveTextContent("Courier fees"));
  });

  it("offers what one row's field recorded at once in the next row's field of the column, while reading again", async () => {
    const { client, wrapper } = queryWrapper();
    const field = (value: string) => (
      <FieldMemoryInput tableId="bank-payments" columnId="description" value={value} onChange={() => undefined} />
    );
    const first = render(field("Courier fees"), { wrapper });
    const input = screen.getByRole("combobox");
    fireEvent.focus(input);
    await untilShown(() => expect(screen.getAllByRole("option")).toHaveLength(3));
    fireEvent.blur(input);
    act(() => {
      vi.advanceTimersByTime(LEAVE_DELAY_MS);
    });
    expect(recordFieldMemory).toHaveBeenCalledTimes(1);
    // The recorded value is kept at the head of the column's values once the server has answered.
    const cached = () => client.getQueryData<{ value: string }[]>(fieldMemoryQuery("bank-payments", "description").queryKey);
    await untilShown(() => expect(cached()?.[0]?.value).toBe("Courier fees"));
    first.unmount();

    getFieldMemory.mockReturnValueOnce(new Promise(() => undefined));
    render(field(""), { wrapper });
    fireEvent.focus(screen.getByRole("combobox"));
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Courier fees",
      "Office rent",
      "Stationery",
      "Freight charges",
    ]);
    expect(getFieldMemory).toHaveBeenCalledTimes(2);
  });

  it("records nothing for an empty value but still calls onBlur", async () => {
    const { input, onBlur } = await setup({ value: "   " });
    fireEvent.blur(input);
    act(() => {
      vi.advanceTimersByTime(LEAVE_DELAY_MS);
    });
    expect(recordFieldMemory).not.toHaveBeenCalled();
    expect(onBlur).toHaveBeenCalledTimes(1);
  });

  it("ignores a failed record", async () => {
    recordFieldMemory.mockRejectedValue(new Error("offline"));
    const { input, onBlur } = await setup({ value: "Rent" });
    fireEvent.blur(input);
    act(() => {
      vi.advanceTimersByTime(LEAVE_DELAY_MS);
    });
    expect(onBlur).toHaveBeenCalledTimes(1);
    // The refusal comes and goes without a trace.
    await act(() => recordFieldMemory.mock.results[0].value.catch(() => undefined));
    expect(screen.getByRole("combobox")).toHaveValue("Rent");
  });

  it("does nothing when the focus left because the window was left", async () => {
    const { input, onBlur } = await setup({ value: "Rent" });
    fireEvent.focus(input);
    windowFocused = false;
    fireEvent(window, new Event("blur"));
    fireEvent.blur(input);
    act(() => {
      vi.advanceTimersByTime(LEAVE_DELAY_MS * 5);
    });
    expect(recordFieldMemory).not.toHaveBeenCalled();
    expect(onBlur).not.toHaveBeenCalled();
  });

  it("does nothing when the window lost focus just before the timer ran", async () => {
    const { input, onBlur } = await setup({ value: "Rent" });
    fireEvent.blur(input);
    act(() => {
      vi.advanceTimersByTime(LEAVE_DELAY_MS - 50);
    });
    fireEvent(window, new Event("blur"));
    act(() => {
      vi.advanceTimersByTime(50);
    });
    expect(onBlur).not.toHaveBeenCalled();
  });
});

describe("FieldMemoryInput variants", () => {
  it("the popover variant shows the typed filter while open and the value while closed", async () => {
    const { input } = await setup({ value: "Office rent", variant: "popover" });
    expect(input.placeholder).toBe("Description...");
    expect(input.value).toBe("Office rent");
    fireEvent.focus(input);
    expect(input.value).toBe("");
    fireEvent.keyDown(input, { key: "Escape" });
    expect(input.value).toBe("Office rent");
  });

  it("the combobox variant keeps showing the value", async () => {
    const { input } = await setup({ value: "Office rent" });
    expect(input.placeholder).toBe("Type description...");
    fireEvent.focus(input);
    expect(input.value).toBe("Office rent");
    expect(screen.getAllByRole("option")[0].querySelector("svg")).toHaveClass("opacity-100");
  });
});
