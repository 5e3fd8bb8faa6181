import { describe, expect, it } from "vitest";
import { parseDateFormat } from "@/lib/dateFormatUtils";
import {
  joinSalesCashDays,
  readTypedSalesCashDates,
  salesCashDateList,
  salesCashDisplayText,
  salesCashPlaceholder,
} from "./salesCashDates";

const SHORT = parseDateFormat("dd/MM/yy");
const FULL = parseDateFormat("dd-MM-yyyy");

describe("stored list", () => {
  it.each([
    [null, []],
    ["", []],
    ["2024-03-01", ["2024-03-01"]],
    ["2024-03-01,2024-03-02", ["2024-03-01", "2024-03-02"]],
    [" 2024-03-01 , 2024-03-02 ", ["2024-03-01", "2024-03-02"]],
    ["2024-03-01,,", ["2024-03-01"]],
  ])("%j reads as %j", (value, parts) => {
    expect(salesCashDateList(value)).toEqual(parts);
  });

  it.each([
    [["2024-03-05", "2024-03-01"], "2024-03-01,2024-03-05"],
    [["2024-03-02", "2024-03-02", "2024-02-28"], "2024-02-28,2024-03-02"],
    [[], ""],
  ])("calendar days %j are stored as %j", (days, stored) => {
    expect(joinSalesCashDays(days)).toBe(stored);
  });

  it.each([
    ["2024-03-01,2024-03-02", SHORT, "01/03/24, 02/03/24"],
    ["2024-03-01", FULL, "01-03-2024"],
    ["2024-03-01, someday", SHORT, "01/03/24, someday"],
    ["2024-02-30", SHORT, "2024-02-30"],
    ["", SHORT, ""],
  ])("%j is shown in its format as %j", (value, parsed, shown) => {
    expect(salesCashDisplayText(value, parsed)).toBe(shown);
  });

  it("hints at the format of a list", () => {
    expect(salesCashPlaceholder("dd/MM/yy")).toBe("dd/MM/yy, dd/MM/yy...");
  });
});

describe("typing", () => {
  it.each([
    // text typed, format, shown, value, marked red
    ["010324,020324", SHORT, "01/03/24, 02/03/24", "2024-03-01,2024-03-02", false],
    ["010324,0203", SHORT, "01/03/24, 02/03/", "2024-03-01,02/03/", true],
    ["0103", SHORT, "01/03/", "01/03/", false],
    ["", SHORT, "", "", false],
    ["01/03/24,", SHORT, "01/03/24", "2024-03-01", false],
    ["01/03/24, , 02/03/24", SHORT, "01/03/24, 02/03/24", "2024-03-01,2024-03-02", false],
    ["310424", SHORT, "31/04/24", "31/04/24", true],
    ["010324,310424", SHORT, "01/03/24, 31/04/24", "2024-03-01,31/04/24", true],
    ["0103241", SHORT, "01/03/24", "2024-03-01", false],
    // A year typed in full into a two-digit format.
    ["01032024", SHORT, "01/03/24", "2024-03-01", false],
    ["010320", SHORT, "01/03/20", "2020-03-01", false],
    ["010399", SHORT, "01/03/99", "1999-03-01", false],
    ["01032024,020320", FULL, "01-03-2024, 02-03-20", "2024-03-01,02-03-20", true],
    ["01-03-2024", FULL, "01-03-2024", "2024-03-01", false],
    ["ab,cd", SHORT, "", "", false],
  ])("%j in %o shows %j, gives %j, red %s", (typed, parsed, shown, value, invalid) => {
    const read = readTypedSalesCashDates(typed, typed.length, parsed);
    expect(read).toMatchObject({ shown, value, invalid });
  });

  it("marks a finished date beside an unfinished one, the value holding the unfinished text", () => {
    // Pasted at once: the second date lacks its year.
    const read = readTypedSalesCashDates("010324,02032", 12, SHORT);
    expect(read).toEqual({ shown: "01/03/24, 02/03/2", caret: 17, value: "2024-03-01,02/03/2", invalid: true });
  });

  it.each([
    // typed, caret in the typed text, caret in the shown text
    ["010324", 2, 3],
    ["010324", 4, 6],
    ["01/03/24,02", 11, 13],
    ["01/03/24,02", 9, 10],
    ["010324,020324", 7, 10],
  ])("the caret of %j at %i keeps its place among the digits at %i", (typed, caret, placed) => {
    expect(readTypedSalesCashDates(typed, caret, SHORT).caret).toBe(placed);
  });
});
