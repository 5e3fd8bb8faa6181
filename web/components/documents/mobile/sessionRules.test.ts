import { describe, expect, it } from "vitest";
import type { DocumentConfig } from "@/lib/types/documentConfig";
import {
  attachedMessage,
  failedMessage,
  hasPendingPages,
  pageFileNames,
  receivedPages,
  replacedPagePath,
  typeOfSession,
  withCompleted,
  withNewSession,
  withPageAddress,
  withPagePath,
  withPages,
  withoutPage,
  type MobileSessions,
} from "./sessionRules";

const page = (id: string, path = `f/${id}.jpg`) => ({ id, path });
const start: MobileSessions = withNewSession(withNewSession(new Map(), "CHEQUE_COPY", "s1"), "PAYMENT_VOUCHER", "s2");

describe("phone panel sessions", () => {
  it("keeps one session per type, in the order made", () => {
    expect([...start.keys()]).toEqual(["CHEQUE_COPY", "PAYMENT_VOUCHER"]);
    expect(withNewSession(start, "CHEQUE_COPY", "other")).toBe(start);
    expect(typeOfSession(start, "s2")).toBe("PAYMENT_VOUCHER");
    expect(typeOfSession(start, "elsewhere")).toBeNull();
  });

  it.each([
    ["pages arrive", (s: MobileSessions) => withPages(s, "CHEQUE_COPY", "s1", [page("a"), page("b")]), "UPLOADED", ["a", "b"]],
    [
      "the only page goes",
      (s: MobileSessions) => withoutPage(withPages(s, "CHEQUE_COPY", "s1", [page("a")]), "CHEQUE_COPY", "s1", "a"),
      "PENDING",
      [],
    ],
    [
      "one of two pages goes",
      (s: MobileSessions) => withoutPage(withPages(s, "CHEQUE_COPY", "s1", [page("a"), page("b")]), "CHEQUE_COPY", "s1", "a"),
      "UPLOADED",
      ["b"],
    ],
    [
      "the list comes back empty",
      (s: MobileSessions) => withPages(withPages(s, "CHEQUE_COPY", "s1", [page("a")]), "CHEQUE_COPY", "s1", []),
      "PENDING",
      [],
    ],
    [
      "completed",
      (s: MobileSessions) => withCompleted(withPages(s, "CHEQUE_COPY", "s1", [page("a")]), "CHEQUE_COPY", "s1"),
      "COMPLETED",
      [],
    ],
    [
      "a late list after completion",
      (s: MobileSessions) => withPages(withCompleted(s, "CHEQUE_COPY", "s1"), "CHEQUE_COPY", "s1", [page("a")]),
      "COMPLETED",
      [],
    ],
    ["an answer for a replaced session", (s: MobileSessions) => withPages(s, "CHEQUE_COPY", "old", [page("a")]), "PENDING", []],
  ])("%s", (_label, change, status, ids) => {
    const session = change(start).get("CHEQUE_COPY")!;
    expect(session.status).toBe(status);
    expect(session.pages.map((p) => p.id)).toEqual(ids);
    expect(change(start).get("PAYMENT_VOUCHER")).toBe(start.get("PAYMENT_VOUCHER"));
  });

  it("shows an edited page from its new address and tells pending pages apart", () => {
    const filled = withPages(start, "PAYMENT_VOUCHER", "s2", [page("a"), page("b")]);
    const edited = withPageAddress(filled, "PAYMENT_VOUCHER", "s2", "b", "blob:local");
    expect(edited.get("PAYMENT_VOUCHER")!.pages.map((p) => p.resolvedUrl)).toEqual([undefined, "blob:local"]);
    expect(hasPendingPages(start)).toBe(false);
    expect(hasPendingPages(filled)).toBe(true);
    expect(hasPendingPages(withCompleted(filled, "PAYMENT_VOUCHER", "s2"))).toBe(false);
    const both = withPages(filled, "CHEQUE_COPY", "s1", [page("c")]);
    expect(receivedPages(both, ["CHEQUE_COPY", "PAYMENT_VOUCHER"]).map((r) => `${r.type}:${r.page.id}`)).toEqual([
      "CHEQUE_COPY:c",
      "PAYMENT_VOUCHER:a",
      "PAYMENT_VOUCHER:b",
    ]);
  });
});

describe("a page whose picture was replaced", () => {
  const edited = { id: "p1", path: "f/scan.gif" };

  it.each<[string, unknown, string | null]>([
    ["a new path of the page", { id: "p1", filePath: "f/scan.png" }, "f/scan.png"],
    ["its own path", { id: "p1", filePath: "f/scan.gif" }, null],
    ["another page", { id: "p2", filePath: "f/scan.png" }, null],
    ["an address, not a stored path", { id: "p1", filePath: "http://elsewhere/scan.png" }, null],
    ["an empty path", { id: "p1", filePath: "" }, null],
    ["no path", { id: "p1" }, null],
    ["nothing readable", null, null],
  ])("an answer naming %s", (_label, answer, path) => expect(replacedPagePath(answer, edited)).toBe(path));

  it("holds its new path, named by it when the pages are attached", () => {
    const filled = withPages(start, "CHEQUE_COPY", "s1", [page("a"), edited]);
    const moved = withPagePath(filled, "CHEQUE_COPY", "s1", "p1", "f/scan.png");
    expect(moved.get("CHEQUE_COPY")!.pages).toEqual([page("a"), { id: "p1", path: "f/scan.png" }]);
    expect(withPagePath(filled, "CHEQUE_COPY", "other", "p1", "f/scan.png")).toBe(filled);
    const names = pageFileNames("CHEQUE_COPY", moved.get("CHEQUE_COPY")!.pages, { configs: [], recordData: { chequeNo: 7 } });
    expect(names).toEqual(["CHQ-7-p1.jpg", "CHQ-7-p2.png"]);
  });
});

describe("names of the phone's pages", () => {
  const config = (documentType: string, namingFormat: string | null): DocumentConfig => ({
    mainType: "BANK_PAYMENT",
    documentType,
    namingFormat,
    isRequired: false,
    requiredFor: null,
  });
  const now = new Date(2026, 0, 5);

  it.each([
    ["two photos, no format", "PAYMENT_VOUCHER", [], ["a/IMG_1.jpg", "b/IMG_2.png"], ["PV-88-p1.jpg", "PV-88-p2.png"]],
    ["one photo gets no page number", "PAYMENT_VOUCHER", [], ["a/IMG_1.jpeg"], ["PV-88.jpeg"]],
    ["the type's format", "CHEQUE_COPY", [config("CHEQUE_COPY", "{pvNo} cheque")], ["a/x.pdf"], ["88 cheque.pdf"]],
    [
      "a format of another type is not used",
      "CHEQUE_COPY",
      [config("PAYMENT_VOUCHER", "{pvNo} pv")],
      ["a/x.jpg"],
      ["CHQ-7.jpg"],
    ],
    ["a page without a name", "CHEQUE_COPY", [], [""], ["CHQ-7.jpg"]],
  ])("%s", (_label, type, configs, paths, names) => {
    const pages = paths.map((path, index) => ({ id: String(index), path }));
    expect(pageFileNames(type, pages, { configs, recordId: "r1", recordData: { pvNo: "88", chequeNo: 7 } }, now)).toEqual(
      names,
    );
  });

  it.each([
    [1, "1 document attached", "1 document type failed to attach"],
    [2, "2 documents attached", "2 document types failed to attach"],
    [0, "0 documents attached", "0 document types failed to attach"],
  ])("counts %i", (count, attached, failed) => {
    expect(attachedMessage(count)).toBe(attached);
    expect(failedMessage(count)).toBe(failed);
  });
});
