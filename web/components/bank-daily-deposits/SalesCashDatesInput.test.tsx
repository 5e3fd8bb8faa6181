import "@/tests/domStubs";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SalesCashDatesInput } from "./SalesCashDatesInput";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  vi.setSystemTime(new Date(2025, 2, 20, 10, 0));
});
afterEach(() => vi.useRealTimers());

function setup(initial = "", format?: string) {
  const changes: string[] = [];
  const left: (string | null)[] = [];
  let setOutside: (value: string) => void = () => undefined;
  function Host() {
    const [value, setValue] = useState(initial);
    setOutside = setValue;
    return (
      <SalesCashDatesInput
        name="salesCashDate"
        format={format}
        value={value}
        onChange={(next) => {
          changes.push(next);
          setValue(next);
        }}
        onBlur={(event) => left.push(event.relatedTarget instanceof HTMLElement ? event.relatedTarget.id : null)}
      />
    );
  }
  render(
    <>
      <Host />
      <input id="next-field" />
    </>,
  );
  const input = screen.getByRole("textbox", { name: "salesCashDate" }) as HTMLInputElement;
  const type = (text: string, caret = text.length) =>
    fireEvent.change(input, { target: { value: text, selectionStart: caret, selectionEnd: caret } });
  return { input, type, changes, left, setOutside: (value: string) => act(() => setOutside(value)) };
}

describe("SalesCashDatesInput", () => {
  it("shows a stored list in its format, with the format as its hint", () => {
    const { input } = setup("2025-03-01,2025-03-02", "dd-MM-yyyy");
    expect(input.value).toBe("01-03-2025, 02-03-2025");
    expect(input.placeholder).toBe("dd-MM-yyyy, dd-MM-yyyy...");
  });

  it("hands on the dates once every part is one, and marks a list with a finished part beside a broken one", () => {
    const { input, type, changes } = setup();
    type("0103");
    expect(input).not.toHaveAttribute("aria-invalid");
    type("010325");
    type("010325,0203");
    expect(input.value).toBe("01/03/25, 02/03/");
    expect(input).toHaveAttribute("aria-invalid", "true");
    type("01/03/25, 020325");
    expect(input).not.toHaveAttribute("aria-invalid");
    // What is not a list of dates reaches the form as its text, never as the dates before it.
    expect(changes).toEqual(["01/03/", "2025-03-01", "2025-03-01,02/03/", "2025-03-01,2025-03-02"]);
  });

  it("drops a comma typed alone at the end without changing the value", () => {
    const { input, type, changes } = setup("2025-03-01");
    type("01/03/25,");
    expect(input.value).toBe("01/03/25");
    expect(changes).toEqual([]);
  });

  it("empties value and text with its clear button and keeps the focus", () => {
    const { input, changes } = setup("2025-03-01");
    input.focus();
    fireEvent.mouseDown(screen.getByRole("button", { name: "Clear sales cash dates" }));
    fireEvent.click(screen.getByRole("button", { name: "Clear sales cash dates" }));
    expect(input.value).toBe("");
    expect(changes).toEqual([""]);
    expect(document.activeElement).toBe(input);
  });

  it("shows a value changed from outside anew and clears the red mark, but keeps its own typed text", () => {
    const { input, type, setOutside } = setup();
    type("310425");
    expect(input).toHaveAttribute("aria-invalid", "true");
    setOutside("2025-03-05,2025-03-06");
    expect(input.value).toBe("05/03/25, 06/03/25");
    expect(input).not.toHaveAttribute("aria-invalid");
    type("05/03/25, 06/03/25, 0703");
    expect(input.value).toBe("05/03/25, 06/03/25, 07/03/");
  });

  it("sets the days chosen in the calendar, sorted, and clears the red mark", () => {
    const { input, type, changes } = setup("2025-03-06");
    type("05/03/25, 3104");
    type("05/03/25, 310425");
    expect(input).toHaveAttribute("aria-invalid", "true");
    fireEvent.click(screen.getByRole("button", { name: "Open calendar" }));
    fireEvent.click(screen.getByRole("button", { name: /March 2nd, 2025/ }));
    expect(changes.at(-1)).toBe("2025-03-02,2025-03-05");
    expect(input.value).toBe("02/03/25, 05/03/25");
    expect(input).not.toHaveAttribute("aria-invalid");
  });

  it("is left when the focus goes elsewhere, not when it goes to its own clear or calendar button", () => {
    const { input, left } = setup("2025-03-01");
    for (const name of ["Clear sales cash dates", "Open calendar"]) {
      fireEvent.blur(input, { relatedTarget: screen.getByRole("button", { name }) });
    }
    expect(left).toEqual([]);
    fireEvent.blur(input, { relatedTarget: document.getElementById("next-field") });
    fireEvent.blur(input, { relatedTarget: null });
    expect(left).toEqual(["next-field", null]);
  });
});
