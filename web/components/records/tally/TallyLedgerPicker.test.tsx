import "@/tests/domStubs";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const listTallyLedgers = vi.hoisted(() => vi.fn());
vi.mock("@/lib/api", () => ({
  listTallyLedgers: (filter: string) => listTallyLedgers(filter),
  logger: { error: vi.fn(), debug: vi.fn(), info: vi.fn(), warn: vi.fn() },
}));

import { TALLY_SYNC_DONE, emitWindowEvent } from "@/lib/events";
import { untilShown } from "@/tests/untilShown";
import { resetFocusTrackingForTests } from "../editing/inputFocusUtils";
import { LEAVE_DELAY_MS } from "../editing/suggestionList";
import { TallyLedgerPicker } from "./TallyLedgerPicker";
import type { TallyLedger } from "./tallyLedgers";
import { queryWrapper } from "@/tests/queryWrapper";

const ledger = (id: string, name: string, closingBalance: number | null = null): TallyLedger => ({
  id,
  name,
  parentGroup: "Sundry Creditors",
  closingBalance,
});
const LEDGERS = [ledger("1", "Petty cash", 1250.5), ledger("2", "Cash in hand"), ledger("3", "Gulf Logistics FZE", -80)];

let windowFocused = true;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  resetFocusTrackingForTests();
  windowFocused = true;
  vi.spyOn(document, "hasFocus").mockImplementation(() => windowFocused);
  listTallyLedgers.mockReset().mockResolvedValue(LEDGERS);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function setup(initial = "") {
  const changes: string[] = [];
  const onEnter = vi.fn();
  const onBlur = vi.fn();
  function Host() {
    const [value, setValue] = useState(initial);
    return (
      <TallyLedgerPicker
        filter="payment"
        value={value}
        onChange={(next) => {
          changes.push(next);
          setValue(next);
        }}
        onEnter={onEnter}
        onBlur={onBlur}
      />
    );
  }
  render(<Host />, { wrapper: queryWrapper().wrapper });
  // The field spins until the ledgers have been read.
  await untilShown(() => expect(screen.queryByLabelText("Loading")).toBeNull());
  const input = screen.getByRole("combobox") as HTMLInputElement;
  const options = () => screen.queryAllByRole("option").map((option) => option.firstChild?.textContent);
  return { input, options, changes, onEnter, onBlur };
}

describe("TallyLedgerPicker", () => {
  it("lists the matches, names starting with the search first, with group and balance", async () => {
    const { input, options, changes } = await setup();
    expect(listTallyLedgers).toHaveBeenCalledWith("payment");
    fireEvent.focus(input);
    expect(options()).toEqual(["Petty cash", "Cash in hand", "Gulf Logistics FZE"]);
    expect(screen.getAllByRole("option")[0]).toHaveTextContent("1,250.50");
    fireEvent.change(input, { target: { value: "cash" } });
    expect(changes).toEqual(["cash"]);
    expect(options()).toEqual(["Cash in hand", "Petty cash"]);
    fireEvent.change(input, { target: { value: "zzz" } });
    expect(screen.getByText("No matching ledger")).toBeInTheDocument();
  });

  it("Enter chooses the first match when none is highlighted", async () => {
    const { input, changes, onEnter } = await setup();
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "gulf" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(changes).toEqual(["gulf", "Gulf Logistics FZE"]);
    expect(input.value).toBe("Gulf Logistics FZE");
    expect(onEnter).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it.each([
    { case: "in an empty field", initial: "", keys: [], taken: [] },
    { case: "keeping the payee held", initial: "Gulf Logistics FZE", keys: [], taken: [] },
    { case: "after a highlight", initial: "Gulf Logistics FZE", keys: ["ArrowDown", "ArrowDown"], taken: ["Cash in hand"] },
    { case: "after a highlight moved back", initial: "", keys: ["ArrowUp"], taken: ["Gulf Logistics FZE"] },
  ])(
    "Enter with the list open and nothing typed takes a match only when one is highlighted: $case",
    async ({ initial, keys, taken }) => {
      const { input, changes, onEnter } = await setup(initial);
      fireEvent.focus(input);
      expect(screen.getByRole("listbox")).toBeInTheDocument();
      for (const key of keys) fireEvent.keyDown(input, { key });
      fireEvent.keyDown(input, { key: "Enter" });
      expect(changes).toEqual(taken);
      expect(input.value).toBe(taken.at(-1) ?? initial);
      expect(onEnter).toHaveBeenCalledTimes(1);
      expect(screen.queryByRole("listbox")).toBeNull();
    },
  );

  it("takes a list opened under a pointer at rest for no choice: Tab then chooses nothing, a move of the pointer highlights", async () => {
    const { input, changes } = await setup();
    // The pointer came to rest where the list will open, before the field was reached from the keyboard.
    fireEvent.mouseMove(document.body, { screenX: 40, screenY: 90 });
    fireEvent.mouseMove(document.body, { screenX: 41, screenY: 90 });
    fireEvent.focus(input);
    const [first] = screen.getAllByRole("option");
    // The engine's move event for what was drawn under the pointer, in place.
    fireEvent.mouseMove(first, { screenX: 41, screenY: 90 });
    expect(first).toHaveAttribute("aria-selected", "false");
    fireEvent.keyDown(input, { key: "Tab" });
    expect(changes).toEqual([]);

    fireEvent.focus(input);
    fireEvent.mouseMove(screen.getAllByRole("option")[1], { screenX: 41, screenY: 96 });
    expect(screen.getAllByRole("option")[1]).toHaveAttribute("aria-selected", "true");
  });

  it("arrows wrap round the matches and Tab chooses the highlighted one", async () => {
    const { input, changes } = await setup();
    fireEvent.focus(input);
    fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(screen.getAllByRole("option")[2]).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(input, { key: "ArrowDown" });
    expect(screen.getAllByRole("option")[0]).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(input, { key: "Tab" });
    expect(changes).toEqual(["Petty cash"]);
  });

  it("marks a value that names no ledger, and accepts it all the same", async () => {
    const { input } = await setup("Unknown Supplier");
    expect(input).toHaveAttribute("data-unknown-ledger");
    cleanup();
    const known = await setup(" petty CASH ");
    expect(known.input).not.toHaveAttribute("data-unknown-ledger");
  });

  it("closes and calls onBlur 200 ms after it is left, not when the window is left", async () => {
    const { input, onBlur } = await setup();
    fireEvent.focus(input);
    fireEvent.blur(input);
    act(() => vi.advanceTimersByTime(LEAVE_DELAY_MS));
    expect(onBlur).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("listbox")).toBeNull();

    fireEvent.focus(input);
    windowFocused = false;
    fireEvent(window, new Event("blur"));
    fireEvent.blur(input);
    act(() => vi.advanceTimersByTime(LEAVE_DELAY_MS * 3));
    expect(onBlur).toHaveBeenCalledTimes(1);
  });

  it("says no ledgers are synced when the list is empty, and loads again after a sync", async () => {
    listTallyLedgers.mockResolvedValueOnce([]);
    const { input, options } = await setup();
    fireEvent.focus(input);
    expect(screen.getByText("No ledgers synced yet — run Sync ledgers in settings")).toBeInTheDocument();
    act(() => emitWindowEvent(TALLY_SYNC_DONE));
    await untilShown(() => expect(options()).toEqual(["Petty cash", "Cash in hand", "Gulf Logistics FZE"]));
    expect(listTallyLedgers).toHaveBeenCalledTimes(2);
  });

  it("shows an empty list when loading fails", async () => {
    listTallyLedgers.mockRejectedValueOnce(new Error("offline"));
    const { input } = await setup();
    fireEvent.focus(input);
    expect(screen.getByText("No ledgers synced yet — run Sync ledgers in settings")).toBeInTheDocument();
    expect(screen.queryByLabelText("Loading")).toBeNull();
  });
});
