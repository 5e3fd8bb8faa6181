import { afterEach, describe, expect, it, vi } from "vitest";
import {
  LOAD_YEAR,
  SELECTED_YEAR_KEY,
  parseWorkingYear,
  readWorkingYear,
  selectableYearTexts,
  subscribeWorkingYear,
  writeWorkingYear,
} from "./workingYear";

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("parseWorkingYear", () => {
  it.each([
    [null, 2026],
    [undefined, 2026],
    ["", 2026],
    ["abc", 2026],
    ["2025abc", 2026],
    ["20.5", 2026],
    ["2019", 2019],
    [" 2025 ", 2025],
    ["2031", 2031],
    ["99999999999999999999", 2026],
  ])("%j → %i", (stored, year) => {
    expect(parseWorkingYear(stored, 2026)).toBe(year);
  });
});

describe("the stored working year", () => {
  it("falls back to the year the interface loaded in", () => {
    expect(readWorkingYear()).toBe(LOAD_YEAR);
    localStorage.setItem(SELECTED_YEAR_KEY, "abc");
    expect(readWorkingYear()).toBe(LOAD_YEAR);
  });

  it("stores the year as its decimal text and tells the readers of this window", () => {
    const heard = vi.fn();
    const stop = subscribeWorkingYear(heard);
    writeWorkingYear(2024);
    expect(localStorage.getItem(SELECTED_YEAR_KEY)).toBe("2024");
    expect(readWorkingYear()).toBe(2024);
    expect(heard).toHaveBeenCalledTimes(1);
    stop();
    writeWorkingYear(2025);
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("hears the year stored by another window, and no other key", () => {
    const heard = vi.fn();
    const stop = subscribeWorkingYear(heard);
    window.dispatchEvent(new StorageEvent("storage", { key: "theme", newValue: "dark" }));
    expect(heard).not.toHaveBeenCalled();
    window.dispatchEvent(new StorageEvent("storage", { key: SELECTED_YEAR_KEY, newValue: "2024" }));
    expect(heard).toHaveBeenCalledTimes(1);
    stop();
  });

  it("survives a storage that refuses", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(() => writeWorkingYear(2024)).not.toThrow();
    expect(readWorkingYear()).toBe(LOAD_YEAR);
  });

  it("offers the years from 2024 to the current year as text", () => {
    expect(selectableYearTexts(new Date(2026, 5, 1))).toEqual(["2024", "2025", "2026"]);
  });
});
