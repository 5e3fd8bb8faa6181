import { describe, expect, it } from "vitest";
import type { AutoAddCandidate, AutoAddPreview, AutoAddSkippedLine } from "@/lib/types";
import {
  addLine,
  addRequest,
  addedMessage,
  allShownSelected,
  bucketBadge,
  filterCandidates,
  filterSkipped,
  firstMoves,
  hasTypedEdits,
  ignoreLine,
  matchTypeLabel,
  shownValue,
  skippedStatement,
  sumAmounts,
  toggleShown,
  viewsOf,
  withEdit,
  type Edits,
  type Moves,
} from "./autoAddRules";

function candidate(statementId: string, extra: Partial<AutoAddCandidate> = {}): AutoAddCandidate {
  return {
    statementId,
    bucket: "BP_TT",
    amount: 10,
    valueDate: "2025-03-01T00:00:00.000Z",
    description: `Line ${statementId}`,
    chequeNo: null,
    bank: null,
    paymentType: "TT",
    favouredTo: null,
    ref: null,
    bankRef: null,
    matchHint: null,
    reason: null,
    addable: true,
    ...extra,
  };
}

const preview = (add: string[], ignored: string[]): AutoAddPreview => ({
  add: add.map((id) => candidate(id)),
  ignored: ignored.map((id) => candidate(id)),
  skipped: [],
});
const ids = (lines: readonly { statementId: string }[]) => lines.map((line) => line.statementId);
const sorted = (set: ReadonlySet<string>) => [...set].sort();

describe("bucket badges", () => {
  it.each([
    ["BP_CHEQUE", "Cheque", "sky"],
    ["BR_TT", "Transfer", "green"],
    ["BD_CASH", "Cash", "green"],
    ["IGNORE_CHARGE", "Bank charge", "muted"],
    ["MANUAL", "Review", "amber"],
    ["IGNORE_SALARY", "IGNORE_SALARY", "muted"],
    ["BX_OTHER", "BX_OTHER", "amber"],
    ["toString", "toString", "amber"],
  ])("%s reads %s in %s", (bucket, label, tone) => {
    expect(bucketBadge(bucket)).toEqual({ label, tone });
  });
});

describe("moves between the views", () => {
  const server = preview(["a", "b", "c"], ["x", "y"]);

  it.each<[string, (m: Moves) => Moves, string[], string[], string[]]>([
    ["at the start every proposed line is selected", (m) => m, ["a", "b", "c"], ["x", "y"], ["a", "b", "c"]],
    [
      "ignoring a line deselects it and lists it first among the ignored",
      (m) => ignoreLine(m, "b"),
      ["a", "c"],
      ["b", "x", "y"],
      ["a", "c"],
    ],
    ["moving it back selects it again", (m) => addLine(ignoreLine(m, "b"), "b"), ["a", "b", "c"], ["x", "y"], ["a", "b", "c"]],
    [
      "a line the server ignored moves to the end of the add view, selected",
      (m) => addLine(m, "y"),
      ["a", "b", "c", "y"],
      ["x"],
      ["a", "b", "c", "y"],
    ],
    ["and ignored again leaves both", (m) => ignoreLine(addLine(m, "y"), "y"), ["a", "b", "c"], ["x", "y"], ["a", "b", "c"]],
  ])("%s", (_name, move, add, ignored, selected) => {
    const moves = move(firstMoves(server));
    const views = viewsOf(server, moves);
    expect(ids(views.add)).toEqual(add);
    expect(ids(views.ignored)).toEqual(ignored);
    expect(sorted(moves.selected)).toEqual(selected);
  });

  it("has no lines without a preview", () => {
    expect(viewsOf(null, firstMoves(server))).toEqual({ add: [], ignored: [] });
  });
});

describe("select all and clear over the filtered lines", () => {
  const ten = Array.from({ length: 10 }, (_, i) => candidate(`l${i}`, { description: i < 3 ? `ACME ${i}` : `OTHER ${i}` }));
  const server: AutoAddPreview = { add: ten, ignored: [], skipped: [] };

  it("clears only the three shown lines when all of them are selected", () => {
    const moves = firstMoves(server);
    const shown = filterCandidates(ten, " acme ", "add");
    expect(ids(shown)).toEqual(["l0", "l1", "l2"]);
    expect(allShownSelected(moves.selected, shown)).toBe(true);
    const cleared = toggleShown(moves, shown);
    expect(sorted(cleared.selected)).toEqual(["l3", "l4", "l5", "l6", "l7", "l8", "l9"]);
    expect(allShownSelected(cleared.selected, shown)).toBe(false);
    expect(sorted(toggleShown(cleared, shown).selected)).toEqual(ids(ten).sort());
  });

  it("selects the shown lines when only some are selected, and counts nothing shown as not all selected", () => {
    const some = toggleShown({ ...firstMoves(server), selected: new Set(["l0", "l5"]) }, filterCandidates(ten, "acme", "add"));
    expect(sorted(some.selected)).toEqual(["l0", "l1", "l2", "l5"]);
    expect(allShownSelected(some.selected, [])).toBe(false);
  });
});

describe("the filter", () => {
  const line = candidate("a", {
    description: "TT OUT",
    chequeNo: "601",
    bank: "ENBD",
    favouredTo: "Gulf Logistics",
    ref: "INV-9",
    bankRef: "FT77",
    paymentType: "CHEQUE",
    bucket: "MANUAL",
  });

  it.each<[string, "add" | "ignored", boolean]>([
    ["gulf", "add", true],
    ["601", "ignored", true],
    ["enbd", "add", true],
    ["inv-9", "ignored", true],
    ["ft77", "add", true],
    ["ft77", "ignored", false],
    ["cheque", "add", true],
    ["review", "ignored", true],
    ["nothing", "add", false],
    ["   ", "add", true],
  ])("%s in the %s view shows the line: %s", (filter, view, shown) => {
    expect(filterCandidates([line], filter, view)).toHaveLength(shown ? 1 : 0);
  });

  it("looks at the line's own party, not the one being typed", () => {
    const edits = withEdit({}, "a", "favouredTo", "Someone Else");
    expect(shownValue(line, edits, "favouredTo")).toBe("Someone Else");
    expect(filterCandidates([line], "gulf", "add")).toHaveLength(1);
  });

  it.each([
    ["matched in", 1],
    ["bank_receipt", 1],
    ["auto_cheque", 1],
    ["gulf", 0],
  ])("already matched: %s shows %i", (filter, count) => {
    const skipped = {
      statementId: "s",
      description: "Matched in March",
      linkEntityType: "BANK_RECEIPT",
      linkMatchType: "AUTO_CHEQUE",
      favouredTo: "Gulf",
    } as AutoAddSkippedLine;
    expect(filterSkipped([skipped], filter)).toHaveLength(count);
  });
});

describe("what an add sends", () => {
  const server: AutoAddPreview = {
    add: [
      candidate("a", { favouredTo: "Acme", ref: "R1", bankRef: "FT1", amount: 100.1 }),
      candidate("b", { favouredTo: "Beta", amount: 0.2 }),
    ],
    ignored: [candidate("x", { bucket: "BR_CASH", favouredTo: "Xeno" })],
    skipped: [],
  };

  it.each<[string, Edits, object]>([
    ["the proposals when nothing was typed", {}, { statementId: "a", favouredTo: "Acme", ref: "R1", bankRef: "FT1" }],
    ["a typed reference beside the proposed party", withEdit({}, "a", "ref", " R2 "), { favouredTo: "Acme", ref: " R2 " }],
    ["null for a cleared party", withEdit({}, "a", "favouredTo", "   "), { favouredTo: null, ref: "R1" }],
    [
      "an earlier edit kept when the other field changes",
      withEdit(withEdit({}, "a", "favouredTo", "Acme LLC"), "a", "ref", "R3"),
      { favouredTo: "Acme LLC", ref: "R3" },
    ],
  ])("%s", (_name, edits, expected) => {
    const request = addRequest(viewsOf(server, firstMoves(server)).add, firstMoves(server), edits);
    expect(request.adds[0]).toMatchObject({ bucket: "BP_TT", ...expected });
  });

  it("sends a line moved from ignored in the unignored ids and, selected, in the adds; moves alone add nothing", () => {
    const moves = ignoreLine(addLine(firstMoves(server), "x"), "b");
    const request = addRequest(viewsOf(server, moves).add, moves, {});
    expect(request).toMatchObject({ ignoredStatementIds: ["b"], unignoredStatementIds: ["x"] });
    expect(ids(request.adds)).toEqual(["a", "x"]);
    expect(request.adds[1]).toMatchObject({ bucket: "BR_CASH", favouredTo: "Xeno" });

    const none = { ...moves, selected: new Set<string>() };
    expect(addRequest(viewsOf(server, none).add, none, {}).adds).toEqual([]);
  });

  it("sums amounts in cents", () => {
    expect(sumAmounts(server.add)).toBe(100.3);
    expect(sumAmounts([])).toBe(0);
  });
});

describe("typed edits that closing would lose", () => {
  const server: AutoAddPreview = {
    add: [candidate("a", { favouredTo: "Acme" })],
    ignored: [candidate("x", { ref: "R9" })],
    skipped: [],
  };

  it.each<[string, Edits, boolean]>([
    ["nothing typed", {}, false],
    ["a party typed", withEdit({}, "a", "favouredTo", "Acme LLC"), true],
    ["a party typed back to its proposal", withEdit({}, "a", "favouredTo", "Acme"), false],
    ["a reference typed on an ignored line", withEdit({}, "x", "ref", ""), true],
    ["an empty reference where none was proposed", withEdit({}, "a", "ref", ""), false],
    ["an edit of a line no longer listed", withEdit({}, "gone", "ref", "R1"), false],
  ])("%s: %s", (_name, edits, typed) => {
    expect(hasTypedEdits(server, edits)).toBe(typed);
  });

  it("counts nothing without a preview", () => {
    expect(hasTypedEdits(null, withEdit({}, "a", "ref", "R1"))).toBe(false);
  });
});

describe("texts", () => {
  it.each([
    [1, 2, "Added 1 entry · 2 already existed"],
    [0, 0, "Added 0 entries"],
    [3, 0, "Added 3 entries"],
    [2, 1, "Added 2 entries · 1 already existed"],
  ])("%i added and %i matched read %s", (added, matched, text) => {
    expect(addedMessage({ added: Array.from({ length: added }, () => ({})), matched })).toBe(text);
  });

  it.each([
    ["AUTO_CHEQUE", "Auto · cheque"],
    ["AUTO_TRANSFER", "Auto · transfer"],
    ["MANUAL", "Manual"],
    ["BY_RULE", "BY_RULE"],
  ])("match type %s reads %s", (type, label) => {
    expect(matchTypeLabel(type)).toBe(label);
  });

  it.each<[string, object]>([
    ["BANK_RECEIPT", { txnType: "Credit", credit: 75 }],
    ["BANK_PAYMENT", { txnType: "Debit", debit: 75 }],
    ["BANK_DEPOSIT", { txnType: "Credit", credit: 75 }],
  ])("a skipped line linked to a %s shows as %o", (linkEntityType, expected) => {
    const line = {
      statementId: "s",
      valueDate: "2025-03-01T00:00:00.000Z",
      chequeNo: "9",
      amount: 75,
      linkEntityType,
    } as AutoAddSkippedLine;
    expect(skippedStatement(line)).toEqual({ valueDate: line.valueDate, chequeNo: "9", ...expected });
  });
});
