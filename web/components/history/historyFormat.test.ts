import { describe, expect, it } from "vitest";
import { describeInTimeZones } from "@/tests/timeZones";
import { formatHistoryValue } from "./historyFormat";

describe("formatHistoryValue", () => {
  it.each([
    [null, undefined, "none"],
    [undefined, "amount", "none"],
    ["", "party", "none"],
    [[], "documents", "none"],
    [["a/b/c.pdf"], "documents", "c.pdf"],
    [["a/b/"], "Documents", "a/b/"],
    [
      [{ path: "x/1.jpg", type: "INVOICE" }, { filePath: "y/2.png" }, { type: "X" }, 7],
      "documents",
      "1.jpg, 2.png, document, 7",
    ],
    [[], "tags", "none"],
    [["a", 2, { k: "v" }], "tags", 'a, 2, {"k":"v"}'],
    [{ k: [1] }, "meta", '{"k":[1]}'],
    [0, "amount", "0"],
    [false, "flag", "false"],
    ["Acme Trading", "party", "Acme Trading"],
    ["not a date", "chequeDate", "not a date"],
    ["2025-02-30", "pvDate", "2025-02-30"],
  ])("%j for %s is %j", (value, field, shown) => {
    expect(formatHistoryValue(value, field)).toBe(shown);
  });
});

describeInTimeZones("formatHistoryValue dates", (zone) => {
  it.each([
    // value, field, shown in every zone
    ["2025-03-07", "pvDate", "07/03/25"],
    ["2025-03-07T00:00:00.000Z", "pvDate", "07/03/25"],
    ["2025-03-07T00:00:00.000Z", "description", "07/03/25"],
    ["2025-03-07", undefined, "07/03/25"],
    ["2025-03-07, 2025-03-08", "salesCashDate", "07/03/25, 08/03/25"],
    ["2025-03-07 ,x, 2025-12-31T00:00:00Z", "salesCashDate", "07/03/25, x, 31/12/25"],
    ["2025-03-07 extra", "note", "2025-03-07 extra"],
  ])("%j for %s", (value, field, shown) => {
    expect(formatHistoryValue(value, field)).toBe(shown);
  });

  it("shows a date-time that is not midnight UTC at its local instant", () => {
    const local = { "Asia/Dubai": "08/03/25", "America/New_York": "07/03/25" }[zone];
    expect(formatHistoryValue("2025-03-07T22:00:00.000Z", "updatedAt")).toBe(local);
  });
});
