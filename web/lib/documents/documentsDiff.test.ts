import { describe, expect, it } from "vitest";
import { diffDocuments, readDiffDocuments } from "./documentsDiff";

const doc = (path: string, type = "INVOICE") => ({ path, type });

describe("readDiffDocuments", () => {
  it.each<[unknown, { path: string; type: string }[]]>([
    [null, []],
    ["a.pdf", []],
    [{ path: "a.pdf" }, []],
    [["a.pdf", doc("b.pdf")], [doc("b.pdf")]],
    [[{ path: "", type: "X" }, { path: 3 }, null, 7, { path: "c.png" }], [{ path: "c.png", type: "" }]],
    [[{ path: "d.pdf", type: 5, extra: true }], [{ path: "d.pdf", type: "" }]],
  ])("%j reads as %j", (value, read) => {
    expect(readDiffDocuments(value)).toEqual(read);
  });
});

describe("diffDocuments", () => {
  it.each<[string, unknown, unknown, string[], string[]]>([
    ["[a, b] against [b, c]", [doc("a"), doc("b")], [doc("b"), doc("c")], ["a"], ["c"]],
    ["equal lists", [doc("a"), doc("b")], [doc("b"), doc("a")], [], []],
    ["from nothing", null, [doc("a"), doc("b")], [], ["a", "b"]],
    ["to nothing", [doc("a")], "oops", ["a"], []],
    ["a retyped document is no change", [doc("a", "X")], [doc("a", "Y")], [], []],
    ["plain paths are not shown", ["a"], ["b"], [], []],
  ])("%s", (_case, before, after, removed, added) => {
    const diff = diffDocuments(before, after);
    expect(diff.removed.map((d) => d.path)).toEqual(removed);
    expect(diff.added.map((d) => d.path)).toEqual(added);
  });
});
