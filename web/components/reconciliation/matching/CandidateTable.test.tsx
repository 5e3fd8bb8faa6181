// The entries of a manual match, chosen by keyboard in a list of thousands:
// the arrows move the choice and the focus, and the chosen row is scrolled
// into view, never left under the sticky head.

import { layOutScrollBox, stubOffsetHeight } from "@/tests/domStubs";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { UNMEASURED_BOX_HEIGHT } from "@/components/ui/virtualRows";
import { CANDIDATE_ROW_HEIGHT, CandidateTable } from "./CandidateTable";
import type { MatchCandidate } from "./matchingRules";

const COUNT = 2000;
const HEAD = 36;
const VIEW = UNMEASURED_BOX_HEIGHT;

const candidates: MatchCandidate[] = Array.from({ length: COUNT }, (_, index) => ({
  entityType: "BANK_RECEIPT",
  id: `r${index}`,
  slNo: String(index),
  party: `Party ${index}`,
  chequeNo: "",
  ref: "",
  amount: 100 + index,
  date: null,
  reconciled: false,
  linked: false,
  searchText: `party ${index}`,
}));

// The head is laid out at its height; jsdom gives every element none.
let undoLayout = () => undefined as void;
beforeEach(() => {
  undoLayout = stubOffsetHeight((element) => (element.tagName === "THEAD" ? HEAD : 0));
});
afterEach(() => undoLayout());

function Harness() {
  const [selected, setSelected] = useState<string | null>(null);
  return (
    <CandidateTable
      candidates={candidates}
      selectedKey={selected}
      onSelect={(candidate) => setSelected(`${candidate.entityType}:${candidate.id}`)}
    />
  );
}

const row = (index: number) => document.querySelector<HTMLElement>(`tr[data-candidate="BANK_RECEIPT:r${index}"]`);
const chosen = () => document.querySelector<HTMLElement>('tr[aria-selected="true"]')?.getAttribute("data-candidate");
/** The top of a row inside the scrolling box, below the head. */
const rowTop = (index: number) => HEAD + index * CANDIDATE_ROW_HEIGHT;

function open() {
  render(<Harness />);
  const box = screen.getByRole("table", { name: "Entries" }).parentElement!;
  layOutScrollBox(box, VIEW, () => HEAD + COUNT * CANDIDATE_ROW_HEIGHT);
  const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
  /** Chooses a row with a click, the focus on it, as a user who clicked it has. */
  const choose = (index: number) => {
    fireEvent.click(row(index)!);
    row(index)!.focus();
  };
  const scrollTo = (top: number) =>
    act(() => {
      box.scrollTop = top;
      fireEvent.scroll(box);
    });
  return { box, press, choose, scrollTo };
}

/** The last row that fits whole under the head at the top. */
const LAST_IN_VIEW = Math.floor((VIEW - HEAD) / CANDIDATE_ROW_HEIGHT) - 1;

describe("choosing an entry by keyboard among thousands", () => {
  it("moves the choice and the focus with the arrows, in view without scrolling", () => {
    const { box, press, choose } = open();
    expect(row(0)).toHaveAttribute("tabindex", "0");
    expect(row(COUNT - 1)).toBeNull();
    choose(LAST_IN_VIEW - 1);
    press("ArrowDown");
    expect(chosen()).toBe(`BANK_RECEIPT:r${LAST_IN_VIEW}`);
    expect(row(LAST_IN_VIEW)).toHaveFocus();
    expect(row(LAST_IN_VIEW)).toHaveAttribute("tabindex", "0");
    expect(row(LAST_IN_VIEW - 1)).toHaveAttribute("tabindex", "-1");
    expect(box.scrollTop).toBe(0);
    // Up at the first row stays there.
    choose(0);
    press("ArrowUp");
    expect(chosen()).toBe("BANK_RECEIPT:r0");
    expect(box.scrollTop).toBe(0);
  });

  it("scrolls a row chosen past the bottom to end at the bottom of the view", () => {
    const { box, press, choose } = open();
    choose(LAST_IN_VIEW);
    press("ArrowDown");
    expect(chosen()).toBe(`BANK_RECEIPT:r${LAST_IN_VIEW + 1}`);
    expect(row(LAST_IN_VIEW + 1)).toHaveFocus();
    expect(box.scrollTop).toBe(rowTop(LAST_IN_VIEW + 2) - VIEW);
  });

  it("scrolls a row chosen above the view to start just below the sticky head", () => {
    const { box, press, choose, scrollTo } = open();
    scrollTo(1000 * CANDIDATE_ROW_HEIGHT);
    // Row 1000 is the first seen whole, just below the head; row 999 is under it.
    choose(1000);
    press("ArrowUp");
    expect(chosen()).toBe("BANK_RECEIPT:r999");
    expect(row(999)).toHaveFocus();
    expect(rowTop(999) - box.scrollTop).toBe(HEAD);
  });
});
