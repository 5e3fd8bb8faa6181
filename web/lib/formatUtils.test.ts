import { describe, expect, it } from "vitest";
import { formatAed, formatAmount, formatFileSize, underscoresToSpaces } from "./formatUtils";

// The platform's "en-AE" format puts a no-break space between currency and number.
const nb = (text: string) => text.replace(/\u00a0/g, " ");

describe("amounts", () => {
  it.each([
    [0, "AED 0.00", "0.00"],
    [5, "AED 5.00", "5.00"],
    [1234.5, "AED 1,234.50", "1,234.50"],
    [1234567.891, "AED 1,234,567.89", "1,234,567.89"],
    [0.005, "AED 0.01", "0.01"],
    [-2500, "-AED 2,500.00", "-2,500.00"],
  ])("%d", (amount, aed, plain) => {
    expect(nb(formatAed(amount))).toBe(aed);
    expect(formatAmount(amount)).toBe(plain);
  });
});

describe("formatFileSize", () => {
  it.each([
    [0, "0 B"],
    [1, "1 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    [5 * 1024 * 1024 + 200 * 1024, "5.2 MB"],
    [1024 ** 3, "1.0 GB"],
    [1024 ** 4 - 1, "1024.0 GB"],
  ])("%d bytes is %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe("underscoresToSpaces", () => {
  it.each([
    ["CHEQUE_COPY", "CHEQUE COPY"],
    ["BANK CHEQUE SLIP", "BANK CHEQUE SLIP"],
    ["A__B_", "A  B "],
    ["", ""],
  ])("%j", (text, shown) => {
    expect(underscoresToSpaces(text)).toBe(shown);
  });
});
