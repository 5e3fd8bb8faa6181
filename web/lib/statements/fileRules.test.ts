// How many lines one import may carry: a statement above the server's limit
// is refused with the count and the limit; one at the limit is taken.

import { describe, expect, it } from "vitest";
import { MAX_IMPORT_ROWS } from "@/tests/standIn";
import { MAX_STATEMENT_IMPORT_LINES, tooManyLinesMessage } from "./fileRules";

describe("tooManyLinesMessage", () => {
  it.each<[string, number, number | undefined, string | null]>([
    ["a small file", 12, undefined, null],
    ["a file at the limit", 100_000, undefined, null],
    ["one line over", 100_001, undefined, "This file holds 100001 lines; the server takes at most 100000 per import."],
    ["far over", 225_387, undefined, "This file holds 225387 lines; the server takes at most 100000 per import."],
    ["over a smaller limit", 11, 10, "This file holds 11 lines; the server takes at most 10 per import."],
    ["at a smaller limit", 10, 10, null],
  ])("%s", (_, lines, limit, expected) => {
    expect(tooManyLinesMessage(lines, limit)).toBe(expected);
  });

  it("is the stand-in server's limit", () => {
    expect(MAX_STATEMENT_IMPORT_LINES).toBe(MAX_IMPORT_ROWS);
  });
});
