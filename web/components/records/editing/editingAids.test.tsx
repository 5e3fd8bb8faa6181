import "@/tests/domStubs";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const { copyToClipboard, toast } = vi.hoisted(() => ({
  copyToClipboard: vi.fn(),
  toast: { success: vi.fn(), error: vi.fn() },
}));
vi.mock("@/lib/clipboard", () => ({ copyToClipboard }));
vi.mock("sonner", () => ({ toast }));

import { CopyNarrationButton, COPIED_MARK_MS } from "./CopyNarrationButton";
import { FieldErrorTooltip } from "./FieldErrorTooltip";
import { isRealBlur, isWindowInactive, resetFocusTrackingForTests, selectOnFocus } from "./inputFocusUtils";
import { useFormFieldNavigation } from "./useFormFieldNavigation";

let windowFocused = true;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date", "requestAnimationFrame", "cancelAnimationFrame"] });
  resetFocusTrackingForTests();
  windowFocused = true;
  vi.spyOn(document, "hasFocus").mockImplementation(() => windowFocused);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  toast.success.mockReset();
  toast.error.mockReset();
  copyToClipboard.mockReset();
});

function twoInputs() {
  render(
    <div>
      <input aria-label="first" defaultValue="alpha" onFocus={selectOnFocus} />
      <input aria-label="second" defaultValue="beta" onFocus={selectOnFocus} />
    </div>,
  );
  const first = screen.getByLabelText("first") as HTMLInputElement;
  const second = screen.getByLabelText("second") as HTMLInputElement;
  const selected = (input: HTMLInputElement) => input.selectionStart === 0 && input.selectionEnd === input.value.length;
  const clearSelection = (input: HTMLInputElement) => input.setSelectionRange(0, 0);
  const nextFrame = () => act(() => vi.advanceTimersToNextFrame());
  return { first, second, selected, clearSelection, nextFrame };
}

describe("selectOnFocus", () => {
  it("selects the first time an input is focused: at once from the keyboard or the code, as the press ends after a click", () => {
    const { first, second, selected, clearSelection } = twoInputs();
    first.focus();
    expect(selected(first)).toBe(true);

    fireEvent.mouseDown(second);
    second.focus();
    // The press puts the caret where it went down, after the focus.
    clearSelection(second);
    vi.advanceTimersByTime(120);
    // Held back, the release cannot put the caret where it was let go.
    expect(fireEvent.mouseUp(second)).toBe(false);
    expect(selected(second)).toBe(true);
    // A later press into the field places the caret as usual.
    clearSelection(second);
    fireEvent.mouseDown(second);
    expect(fireEvent.mouseUp(second)).toBe(true);
    expect(selected(second)).toBe(false);
  });

  it.each([
    [
      "a key typed before the press ends",
      (input: HTMLInputElement) => fireEvent.change(input, { target: { value: "6alpha" } }),
    ],
    ["a drag across part of the text", (input: HTMLInputElement) => input.setSelectionRange(1, 3)],
    ["the field left", (input: HTMLInputElement) => input.blur()],
  ])("keeps %s: the release selects nothing", (_, meanwhile) => {
    const { first, selected, clearSelection } = twoInputs();
    fireEvent.mouseDown(first);
    first.focus();
    clearSelection(first);
    meanwhile(first);
    const shown = [first.value, first.selectionStart, first.selectionEnd];
    expect(fireEvent.mouseUp(first)).toBe(true);
    expect(selected(first)).toBe(false);
    expect([first.value, first.selectionStart, first.selectionEnd]).toEqual(shown);
  });

  it("later selects when tabbed into and not when clicked into", () => {
    const { first, second, selected, clearSelection, nextFrame } = twoInputs();
    second.focus();
    first.focus();
    nextFrame();
    clearSelection(second);
    vi.advanceTimersByTime(1000);
    fireEvent.keyDown(first, { key: "Tab" });
    second.focus();
    expect(selected(second)).toBe(true);

    clearSelection(first);
    vi.advanceTimersByTime(2000);
    fireEvent.mouseDown(first);
    first.focus();
    expect(selected(first)).toBe(false);
  });

  it("does not select when the focus comes back with the window, unless Tab or Enter was just pressed", () => {
    const { first, second, selected, clearSelection, nextFrame } = twoInputs();
    first.focus();
    second.focus();
    nextFrame();
    vi.advanceTimersByTime(2000);
    clearSelection(second);
    second.blur();
    fireEvent(window, new Event("blur"));
    vi.advanceTimersByTime(300);
    fireEvent.focus(second, { relatedTarget: null });
    expect(selected(second)).toBe(false);
    fireEvent.keyDown(window, { key: "Enter" });
    fireEvent.focus(second, { relatedTarget: null });
    expect(selected(second)).toBe(true);
  });

  it("from nowhere selects only right after Tab or Enter", () => {
    const { second, selected, clearSelection, nextFrame } = twoInputs();
    second.focus();
    nextFrame();
    vi.advanceTimersByTime(5000);
    clearSelection(second);
    fireEvent.focus(second, { relatedTarget: null });
    expect(selected(second)).toBe(false);
    fireEvent.keyDown(window, { key: "Tab" });
    vi.advanceTimersByTime(999);
    fireEvent.focus(second, { relatedTarget: null });
    expect(selected(second)).toBe(true);
  });
});

describe("window activity", () => {
  it("is inactive while the document has no focus and for 200 ms after the window lost it", () => {
    expect(isWindowInactive()).toBe(false);
    windowFocused = false;
    expect(isWindowInactive()).toBe(true);
    windowFocused = true;
    fireEvent(window, new Event("blur"));
    expect(isWindowInactive()).toBe(true);
    vi.advanceTimersByTime(199);
    expect(isWindowInactive()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(isWindowInactive()).toBe(false);
  });

  it("tells a real blur from a move inside the container or a window switch", () => {
    render(
      <div>
        <div data-testid="row">
          <input aria-label="a" />
          <input aria-label="b" />
        </div>
        <input aria-label="outside" />
      </div>,
    );
    const row = screen.getByTestId("row");
    const detached = document.createElement("input");
    expect(isRealBlur(row, screen.getByLabelText("b"))).toBe(false);
    expect(isRealBlur(row, screen.getByLabelText("outside"))).toBe(true);
    expect(isRealBlur(row, null)).toBe(true);
    expect(isRealBlur(row, detached)).toBe(true);
    windowFocused = false;
    expect(isRealBlur(row, screen.getByLabelText("outside"))).toBe(false);
  });
});

describe("useFormFieldNavigation", () => {
  function Form() {
    const ref = useRef<HTMLDivElement>(null);
    const { focusNext, focusPrev } = useFormFieldNavigation(ref);
    return (
      <>
        <div ref={ref}>
          <input aria-label="one" defaultValue="1" />
          <button type="button" tabIndex={-1}>
            skipped
          </button>
          <input aria-label="disabled" disabled />
          <select aria-label="two" />
          <button type="button">three</button>
        </div>
        <button type="button" onClick={focusNext}>
          next
        </button>
        <button type="button" onClick={focusPrev}>
          prev
        </button>
      </>
    );
  }

  it("moves through the enabled fields in document order and stops at the ends", () => {
    render(<Form />);
    const one = screen.getByLabelText("one") as HTMLInputElement;
    const press = (name: string) => fireEvent.click(screen.getByText(name));
    one.focus();
    press("next");
    // Clicking a button in a test does not move the focus, so the form's field keeps it.
    expect(document.activeElement).toBe(screen.getByLabelText("two"));
    press("next");
    expect(document.activeElement).toBe(screen.getByText("three"));
    press("next");
    expect(document.activeElement).toBe(screen.getByText("three"));
    press("prev");
    press("prev");
    expect(document.activeElement).toBe(one);
    expect(one.selectionEnd).toBe(1);
    press("prev");
    expect(document.activeElement).toBe(one);
  });

  it("does nothing while the focus is outside the form", () => {
    render(<Form />);
    (screen.getByText("next") as HTMLButtonElement).focus();
    fireEvent.click(screen.getByText("next"));
    expect(document.activeElement).toBe(screen.getByText("next"));
  });
});

describe("CopyNarrationButton", () => {
  it("copies the text, shows a tick for two seconds and does not reach the row", async () => {
    copyToClipboard.mockResolvedValue(true);
    const rowClick = vi.fn();
    render(
      <div onClick={rowClick}>
        <CopyNarrationButton text="CHQ# 000123 DT: 01/03/25" />
      </div>,
    );
    const button = screen.getByRole("button", { name: "Copy narration" });
    await act(async () => {
      fireEvent.click(button);
    });
    expect(copyToClipboard).toHaveBeenCalledWith("CHQ# 000123 DT: 01/03/25");
    expect(toast.success).toHaveBeenCalledWith("Copied to clipboard");
    expect(rowClick).not.toHaveBeenCalled();
    expect(button.querySelector(".text-green-600")).not.toBeNull();
    act(() => vi.advanceTimersByTime(COPIED_MARK_MS));
    expect(button.querySelector(".text-green-600")).toBeNull();
  });

  it("reports a failed copy", async () => {
    copyToClipboard.mockResolvedValue(false);
    render(<CopyNarrationButton text="x" />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button"));
    });
    expect(toast.error).toHaveBeenCalledWith("Failed to copy");
  });

  it("cannot copy a narration of blanks", () => {
    render(<CopyNarrationButton text="   " />);
    const button = screen.getByRole("button", { name: "No narration to copy" });
    expect(button).toBeDisabled();
  });
});

describe("FieldErrorTooltip", () => {
  it("shows the message as text above the field and keeps the field mounted when it goes", () => {
    const { rerender } = render(
      <FieldErrorTooltip error={{ message: "<b>PV no.</b> already exists" }}>
        <input aria-label="pv" />
      </FieldErrorTooltip>,
    );
    const input = screen.getByLabelText("pv");
    input.focus();
    expect(screen.getAllByText("<b>PV no.</b> already exists").length).toBeGreaterThan(0);
    expect(document.querySelector("b")).toBeNull();
    rerender(
      <FieldErrorTooltip error={null}>
        <input aria-label="pv" />
      </FieldErrorTooltip>,
    );
    expect(screen.queryByText("<b>PV no.</b> already exists")).toBeNull();
    expect(screen.getByLabelText("pv")).toBe(input);
    expect(document.activeElement).toBe(input);
  });
});
