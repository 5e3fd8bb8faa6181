import { describe, expect, it } from "vitest";
import { cn } from "./utils";

describe("cn", () => {
  it("flattens texts, lists and condition maps, later utility classes winning", () => {
    expect(cn("a", ["b", ["c"]], { d: true, e: false }, null, undefined, "", 0)).toBe("a b c d");
    expect(cn("px-2 py-1 text-sm", "px-4", { "text-lg": true })).toBe("py-1 px-4 text-lg");
  });
});
