// What the reader itself reports: a workbook without worksheets, and the
// reader's own failure passed on unchanged.

import { describe, expect, it, vi } from "vitest";

const read = vi.fn();
vi.mock("@e965/xlsx", async (original) => ({ ...(await original<typeof import("@e965/xlsx")>()), read }));

const { NO_WORKSHEETS, parseBankStatement } = await import("./parseBankStatement");

describe("parseBankStatement over what the reader gives", () => {
  it.each<[string, unknown]>([
    ["no sheet names", { SheetNames: [], Sheets: {} }],
    ["a first sheet that is not there", { SheetNames: ["Chart1"], Sheets: {} }],
  ])("fails with the no-worksheets message for %s", (_label, workbook) => {
    read.mockReturnValueOnce(workbook);
    expect(() => parseBankStatement(new Uint8Array([1]), "s.xlsx")).toThrow(NO_WORKSHEETS);
  });

  it("passes the reader's own error on unchanged", () => {
    read.mockImplementationOnce(() => {
      throw new Error("Unsupported ZIP Compression method NaN");
    });
    expect(() => parseBankStatement(new Uint8Array([1]), "s.xlsx")).toThrow("Unsupported ZIP Compression method NaN");
  });

  it("reads the bytes with text cells kept as text, date cells as dates, only the first sheet, in UTC", () => {
    read.mockReturnValueOnce({ SheetNames: [], Sheets: {} });
    expect(() => parseBankStatement(new Uint8Array([1]), "s.xlsx")).toThrow();
    expect(read).toHaveBeenLastCalledWith(
      expect.any(Uint8Array),
      expect.objectContaining({ type: "array", raw: true, cellDates: true, UTC: true, sheets: 0 }),
    );
  });
});
