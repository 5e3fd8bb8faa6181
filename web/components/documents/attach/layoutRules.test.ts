import { describe, expect, it } from "vitest";
import { entityTypeLabel, factDate, paymentTypeBadge, recordFacts } from "./dialogFacts";
import { droppedFileName, mimeTypeForName, tileAtPoint, toRectSpace } from "./dropFiles";
import { pageCountLabel, tileCells, tileColumns } from "./tileLayout";

const TODAY = new Date(2026, 11, 12, 15, 30);

describe("tile layout", () => {
  it.each([
    [1, 2],
    [4, 2],
    [5, 3],
    [6, 3],
  ])("%i document types lay out in %i columns", (types, columns) => {
    expect(tileColumns(types)).toBe(columns);
  });

  it.each([
    [1, ["a"], 0, "single"],
    [2, ["a", "b"], 0, "pair"],
    [3, ["a", "b", "c"], 0, "three"],
    [4, ["a", "b", "c", "d"], 0, "grid"],
    [5, ["a", "b", "c"], 2, "grid"],
    [6, ["a", "b", "c"], 3, "grid"],
  ])("%i pages: shows %j and %i more, arranged %s", (count, shown, more, arrangement) => {
    const pages = ["a", "b", "c", "d", "e", "f"].slice(0, count);
    expect(tileCells(pages)).toEqual({ shown, more, arrangement });
  });

  it.each([
    [1, true, "1 PAGE"],
    [2, true, "2 PAGES"],
    [1, false, "1 page"],
    [6, false, "6 pages"],
  ])("%i pages counted (upper %s) as %s", (count, upper, label) => {
    expect(pageCountLabel(count, upper)).toBe(label);
  });
});

describe("dropped files", () => {
  it.each([
    ["/home/a/scan.PDF", "scan.PDF"],
    ["C:\\Users\\a\\bill.png", "bill.png"],
    ["/home/a/dir/", "dropped-file"],
    ["plain", "dropped-file"],
    ["mixed\\dir/x.jpg", "x.jpg"],
  ])("%s is named %s", (path, name) => {
    expect(droppedFileName(path)).toBe(name);
  });

  it.each([
    ["a.jpg", "image/jpeg"],
    ["a.JPEG", "image/jpeg"],
    ["a.png", "image/png"],
    ["a.webp", "image/webp"],
    ["a.gif", "image/gif"],
    ["a.Pdf", "application/pdf"],
    ["a.docx", "application/octet-stream"],
    ["dropped-file", "application/octet-stream"],
  ])("%s has the type %s", (name, type) => {
    expect(mimeTypeForName(name)).toBe(type);
  });

  const tiles = [
    { type: "CHEQUE_COPY", rect: { left: 0, top: 0, right: 100, bottom: 100 } },
    { type: "INVOICE", rect: { left: 110, top: 0, right: 210, bottom: 100 } },
  ];
  it.each([
    [{ x: 50, y: 50 }, "CHEQUE_COPY"],
    [{ x: 100, y: 100 }, "CHEQUE_COPY"],
    [{ x: 150, y: 10 }, "INVOICE"],
    [{ x: 105, y: 50 }, null],
    [{ x: 50, y: 140 }, null],
  ])("the point %j is over %s", (point, type) => {
    expect(tileAtPoint(tiles, point)).toBe(type);
  });

  it.each([
    [1, 1, { x: 80, y: 40 }],
    [0.875, 1, { x: 80, y: 40 }],
    [0.875, 0.985, { x: 80, y: 40 }],
    [0.875, 1 / 0.875, { x: 80 / 0.875, y: 40 / 0.875 }],
    [1.125, 1 / 1.125, { x: 80 / 1.125, y: 40 / 1.125 }],
  ])("zoom %f with rectangles scaled %f maps (80, 40) to %j", (zoom, scale, point) => {
    expect(toRectSpace({ x: 80, y: 40 }, zoom, scale)).toEqual(point);
  });
});

describe("the dialog's header", () => {
  it.each([
    ["BANK_PAYMENT", "BANK PAYMENT"],
    ["BANK_DAILY_DEPOSIT", "BANK DAILY_DEPOSIT"],
  ])("%s is shown as %s", (type, shown) => {
    expect(entityTypeLabel(type)).toBe(shown);
  });

  it.each([
    [{ paymentType: "TT" }, "TT"],
    [{ paymentType: "" }, "CHEQUE"],
    [{}, "CHEQUE"],
  ])("%j shows the badge %s", (record, badge) => {
    expect(paymentTypeBadge(record)).toBe(badge);
  });

  it.each([
    [{ pvDate: "2025-03-01T00:00:00.000Z" }, "01 Mar 2025"],
    [{ date: "", pvDate: "2025-12-31" }, "31 Dec 2025"],
    [{ depDate: "2024-02-29T00:00:00.000Z" }, "29 Feb 2024"],
    [{ pvDate: "not a date" }, "12 Dec 2026"],
    [{ pvDate: "2025-02-30" }, "12 Dec 2026"],
    [{ pvDate: 5 }, "12 Dec 2026"],
    [{}, "12 Dec 2026"],
  ])("%j shows the date %s", (record, shown) => {
    expect(factDate(record, TODAY)).toBe(shown);
  });

  it.each([
    [
      "a payment with every fact",
      { pvNo: "41", chequeNo: "77", pvDate: "2025-03-01T00:00:00.000Z", amount: 1234.5 },
      "p1",
      [
        ["Reference", "41"],
        ["PV No", "41"],
        ["Chq No", "77"],
        ["Date", "01 Mar 2025"],
        ["Amount", "AED\u00a01,234.50"],
      ],
    ],
    [
      "a receipt by reference",
      { refNo: "R-9", amount: 0 },
      "r1",
      [
        ["Reference", "R-9"],
        ["Date", "12 Dec 2026"],
        ["Amount", "AED\u00a00.00"],
      ],
    ],
    [
      "a saved record without numbers",
      { amount: null },
      "d1",
      [
        ["Reference", "d1"],
        ["Date", "12 Dec 2026"],
      ],
    ],
    [
      "a new record",
      {},
      undefined,
      [
        ["Reference", "NEW"],
        ["Date", "12 Dec 2026"],
      ],
    ],
  ])("%s", (_, record, recordId, facts) => {
    expect(recordFacts(record, recordId, TODAY).map((fact) => [fact.label, fact.value])).toEqual(facts);
  });
});
