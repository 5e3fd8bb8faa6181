import "@/tests/domStubs";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DateInput, type DateInputChange } from "./DateInput";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "Date"] });
  vi.setSystemTime(new Date(2025, 2, 20, 10, 0));
});
afterEach(() => vi.useRealTimers());

function setup(props: { format?: string; value?: string } = {}) {
  const changes: string[] = [];
  const names: string[] = [];
  const onComplete = vi.fn();
  /** Keys that reach the element around the field (a form's cell). */
  const around = vi.fn();
  function Host() {
    const [value, setValue] = useState(props.value ?? "");
    return (
      <DateInput
        name="pvDate"
        format={props.format}
        value={value}
        onChange={(event: DateInputChange) => {
          changes.push(event.target.value);
          names.push(event.target.name);
          setValue(event.target.value);
        }}
        onComplete={onComplete}
      />
    );
  }
  render(
    <div onKeyDown={(event) => around(event.key, event.shiftKey)}>
      <Host />
    </div>,
  );
  const input = screen.getByRole("textbox") as HTMLInputElement;
  const type = (text: string, caret = text.length) => {
    fireEvent.change(input, { target: { value: text, selectionStart: caret, selectionEnd: caret } });
  };
  return { input, type, changes, names, onComplete, around };
}

describe("DateInput typing", () => {
  it("masks the digits as they come, hands on each state and the date once it is complete", () => {
    const { input, type, changes, names, onComplete } = setup();
    const shown: string[] = [];
    for (const typed of ["1", "15", "15/0", "15/03", "15/03/2", "15/03/25"]) {
      type(typed);
      shown.push(input.value);
    }
    expect(shown).toEqual(["1", "15/", "15/0", "15/03/", "15/03/2", "15/03/25"]);
    // What is not yet a date reaches the form as its text, never as empty or as the date before.
    expect(changes).toEqual(["1", "15/", "15/0", "15/03/", "15/03/2", "2025-03-15"]);
    expect(names.every((name) => name === "pvDate")).toBe(true);
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(input).not.toHaveAttribute("aria-invalid");
  });

  it("marks a day the calendar does not have and hands on its text, not a date", () => {
    const { input, type, changes, onComplete } = setup();
    type("31/04/2");
    type("31/04/25");
    expect(input.value).toBe("31/04/25");
    expect(input).toHaveAttribute("aria-invalid", "true");
    expect(changes).toEqual(["31/04/2", "31/04/25"]);
    expect(onComplete).not.toHaveBeenCalled();
    // Correcting a digit clears the mark while the date is incomplete.
    type("31/04/");
    expect(input).not.toHaveAttribute("aria-invalid");
  });

  it("keeps the typed text when its own value comes back, and sends the empty value once every digit is deleted", () => {
    const { input, type, changes } = setup({ value: "2025-03-07" });
    expect(input.value).toBe("07/03/25");
    type("07/03/");
    expect(input.value).toBe("07/03/");
    expect(changes).toEqual(["07/03/"]);
    type("");
    expect(input.value).toBe("");
    expect(changes).toEqual(["07/03/", ""]);
  });

  it("marks a field left with a date it cannot read, and not one left empty or complete", () => {
    const { input, type } = setup();
    type("12/0");
    expect(input).not.toHaveAttribute("aria-invalid");
    fireEvent.blur(input);
    expect(input).toHaveAttribute("aria-invalid", "true");
    type("12/03/25");
    fireEvent.blur(input);
    expect(input).not.toHaveAttribute("aria-invalid");
    type("");
    fireEvent.blur(input);
    expect(input).not.toHaveAttribute("aria-invalid");
  });

  it.each([["150325"], ["20032026"]])("is not marked when completing %j moves the focus on at once", (digits) => {
    const { input, type, onComplete } = setup();
    const next = document.body.appendChild(document.createElement("input"));
    onComplete.mockImplementation(() => next.focus());
    act(() => input.focus());
    let typed = "";
    for (const digit of digits) {
      typed = input.value + digit;
      type(typed);
    }
    expect(document.activeElement).toBe(next);
    expect(input).not.toHaveAttribute("aria-invalid");
    next.remove();
  });

  it.each([
    ["yyyy-MM-dd", "2025030", "2025-03-0", ["2025-03-0"]],
    ["yyyy-MM-dd", "20250307", "2025-03-07", ["2025-03-07"]],
    ["dd/MM/yyyy", "29022024", "29/02/2024", ["2024-02-29"]],
    ["dd/MM/yy", "290223", "29/02/23", ["29/02/23"]],
    ["dd/MM/yy", "010151", "01/01/51", ["1951-01-01"]],
    ["dd/MM/yy", "01/01/50", "01/01/50", ["2050-01-01"]],
    ["dd-MM-yy", "a1b2c3d4e5f6", "12-34-56", ["12-34-56"]],
    // A year typed in full is read so and shown in the format.
    ["dd/MM/yy", "20032026", "20/03/26", ["2026-03-20"]],
    ["dd-MM-yy", "31121999", "31-12-99", ["1999-12-31"]],
    ["yy/MM/dd", "20260315", "26/03/15", ["2026-03-15"]],
  ])("in %s, typing %j shows %j", (format, typed, shown, sent) => {
    const { input, type, changes } = setup({ format });
    type(typed);
    expect(input.value).toBe(shown);
    expect(changes).toEqual(sent);
  });

  it("waits for the rest of a year typed in full and completes once, at its last digit", () => {
    const { input, type, changes, onComplete } = setup();
    const completions: number[] = [];
    for (const digit of "20032026") {
      type(input.value + digit);
      completions.push(onComplete.mock.calls.length);
    }
    expect(completions).toEqual([0, 0, 0, 0, 0, 0, 0, 1]);
    expect(changes.slice(5)).toEqual(["2020-03-20", "20/03/202", "2026-03-20"]);
    expect(input.value).toBe("20/03/26");
  });

  it.each([
    ["dd/MM/yy", "200320", "20/03/20", "2020-03-20"],
    ["dd/MM/yy", "150319", "15/03/19", "2019-03-15"],
    ["yy/MM/dd", "200315", "20/03/15", "2020-03-15"],
  ])("in %s, %j left as it is holds %j, %s", (format, typed, shown, iso) => {
    const { input, type, changes, onComplete } = setup({ format });
    type(typed);
    // Still waiting: the focus stays, the form already holds the date as read so far.
    expect(onComplete).not.toHaveBeenCalled();
    expect(changes.at(-1)).toBe(iso);
    fireEvent.blur(input);
    expect(input.value).toBe(shown);
    expect(input).not.toHaveAttribute("aria-invalid");
  });

  it("drops digits beyond a complete date", () => {
    const { input, type, changes } = setup();
    type("150325");
    type("1503251");
    expect(input.value).toBe("15/03/25");
    expect(changes).toEqual(["2025-03-15", "2025-03-15"]);
  });

  it("puts the caret after the digits typed so far on the next frame", () => {
    const { input, type } = setup({ value: "2025-03-07" });
    input.focus();
    // A 9 typed after "07/0" makes "07/09/32"; the caret passes the separator after the 9.
    type("07/093/25", 5);
    act(() => {
      vi.advanceTimersToNextFrame();
    });
    expect(input.value).toBe("07/09/32");
    expect(input.selectionStart).toBe(6);
  });

  it("shows a new value given from outside and clears the error mark", () => {
    const onChange = vi.fn();
    const { rerender } = render(<DateInput value="2025-03-07" format="dd/MM/yyyy" onChange={onChange} />);
    const input = screen.getByRole("textbox") as HTMLInputElement;
    fireEvent.change(input, { target: { value: "31/04/2025" } });
    expect(input).toHaveAttribute("aria-invalid", "true");
    rerender(<DateInput value="2025-12-01" format="dd/MM/yyyy" onChange={onChange} />);
    expect(input.value).toBe("01/12/2025");
    expect(input).not.toHaveAttribute("aria-invalid");
    rerender(<DateInput value="not a date" format="dd/MM/yyyy" onChange={onChange} />);
    expect(input.value).toBe("not a date");
    expect(input.placeholder).toBe("dd/MM/yyyy");
  });
});

describe("DateInput calendar", () => {
  it("picks a day: shows it, sends it, then focuses the field and completes", () => {
    const { input, changes, onComplete } = setup({ value: "2025-03-07" });
    const button = screen.getByRole("button", { name: "Open calendar" });
    expect(button).toHaveAttribute("tabindex", "-1");
    fireEvent.click(button);
    const day = screen.getByRole("button", { name: /March 12th, 2025/ });
    fireEvent.click(day);
    expect(input.value).toBe("12/03/25");
    expect(changes).toEqual(["2025-03-12"]);
    expect(onComplete).not.toHaveBeenCalled();
    act(() => {
      vi.advanceTimersByTime(0);
    });
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(document.activeElement).toBe(input);
    expect(screen.queryByRole("grid")).toBeNull();
  });
  it("closes when the day already selected is picked again, and keeps that day", () => {
    const { input, changes, onComplete } = setup({ value: "2025-03-07" });
    fireEvent.click(screen.getByRole("button", { name: "Open calendar" }));
    fireEvent.click(screen.getByRole("button", { name: /March 7th, 2025/ }));
    expect(screen.queryByRole("grid")).toBeNull();
    expect(changes).toEqual(["2025-03-07"]);
    act(() => {
      vi.advanceTimersByTime(0);
    });
    expect(input.value).toBe("07/03/25");
    expect(document.activeElement).toBe(input);
    expect(onComplete).toHaveBeenCalledTimes(1);
  });

  it("keeps Tab and Shift+Tab in the calendar, moving round its buttons, away from the form around the field", () => {
    const { around } = setup({ value: "2025-03-07" });
    fireEvent.click(screen.getByRole("button", { name: "Open calendar" }));
    const day = screen.getByRole("button", { name: /March 7th, 2025/ });
    const previous = screen.getByRole("button", { name: /previous month/i });
    expect(document.activeElement).toBe(day);
    // From the last of its buttons Tab goes round to the first, and Shift+Tab back.
    fireEvent.keyDown(day, { key: "Tab" });
    expect(document.activeElement).toBe(previous);
    fireEvent.keyDown(previous, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(day);
    expect(around).not.toHaveBeenCalled();
    expect(screen.getByRole("grid")).toBeInTheDocument();
  });

  it("gives the field its focus back when Escape closes the calendar", () => {
    const { input, changes } = setup({ value: "2025-03-07" });
    fireEvent.click(screen.getByRole("button", { name: "Open calendar" }));
    fireEvent.keyDown(screen.getByRole("button", { name: /March 7th, 2025/ }), { key: "Escape" });
    act(() => {
      vi.advanceTimersByTime(0);
    });
    expect(screen.queryByRole("grid")).toBeNull();
    expect(document.activeElement).toBe(input);
    expect(changes).toEqual([]);
  });
});
