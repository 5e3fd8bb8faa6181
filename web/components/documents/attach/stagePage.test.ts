import { describe, expect, it } from "vitest";
import { stageStoredPage } from "./pageLists";
import type { AttachmentPage, PageLists } from "./types";

const page = (type: string, key: string, extra: Partial<AttachmentPage> = {}): AttachmentPage => ({
  key,
  type,
  status: "UPLOADED",
  ...extra,
});

const START: PageLists = new Map([
  ["CHEQUE_COPY", [page("CHEQUE_COPY", "existing:a.png", { path: "a.png", existing: true })]],
  ["INVOICE", [page("INVOICE", "n1", { status: "PENDING", replacesPath: "old.pdf" })]],
]);

const keysOf = (lists: PageLists) => Object.fromEntries([...lists].map(([type, pages]) => [type, pages.map((p) => p.key)]));

describe("staging a document picked in the browser", () => {
  it.each<[string, AttachmentPage, Record<string, string[]>]>([
    [
      "joins the end of its type's list",
      page("CHEQUE_COPY", "s1", { path: "b.png" }),
      { CHEQUE_COPY: ["existing:a.png", "s1"], INVOICE: ["n1"] },
    ],
    [
      "opens a list for a type without pages, after the others",
      page("TT_COPY", "s1", { path: "b.png" }),
      { CHEQUE_COPY: ["existing:a.png"], INVOICE: ["n1"], TT_COPY: ["s1"] },
    ],
    [
      "is not added twice when a tile holds its path",
      page("CHEQUE_COPY", "s1", { path: "a.png" }),
      { CHEQUE_COPY: ["existing:a.png"], INVOICE: ["n1"] },
    ],
    [
      "is not added when a new file is about to replace that stored path",
      page("INVOICE", "s1", { path: "old.pdf" }),
      { CHEQUE_COPY: ["existing:a.png"], INVOICE: ["n1"] },
    ],
    ["needs a stored path", page("CHEQUE_COPY", "s1"), { CHEQUE_COPY: ["existing:a.png"], INVOICE: ["n1"] }],
  ])("%s", (_what, staged, keys) => {
    expect(keysOf(stageStoredPage(START, staged))).toEqual(keys);
  });

  it("stays a stored page without a local file, so it is not counted as pending", () => {
    const staged = stageStoredPage(START, page("CHEQUE_COPY", "s1", { path: "b.png", resolvedUrl: "http://x/b.png?v=1" }));
    expect(staged.get("CHEQUE_COPY")?.[1]).toEqual({
      key: "s1",
      type: "CHEQUE_COPY",
      status: "UPLOADED",
      path: "b.png",
      resolvedUrl: "http://x/b.png?v=1",
    });
  });
});
