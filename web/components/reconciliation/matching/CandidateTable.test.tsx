// The entries of a manual match, chosen by keyboard in a list of thousands:
// the arrows move the choice and the focus, and the chosen row is scrolled
// into view, never left under the sticky head.

import { layOutScrollBox } from "@/tests/domStubs";
import { fireEvent, render, screen } from "@testing-library/react";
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

const savedOffsetHeight = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight");
beforeEach(() => {
  // The head is laid out at its height; jsdom gives every element none.
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.tagName === "THEAD" ? HEAD : 0;
    },
  });
});
afterEach(() => {
  if (savedOffsetHeight) Object.defineProperty(HTMLElement.prototype, "offsetHeight", savedOffsetHeight);
});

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
  const press = (key: string, times = 1) => {
    for (let i = 0; i < times; i++) fireEvent.keyDown(document.activeElement!, { key });
  };
  return { box, press };
}

describe("choosing an entry by keyboard among thousands", () => {
  it("moves the choice and the focus with the arrows, scrolling the chosen row fully into view below the head", () => {
    const { box, press } = open();
    expect(row(0)).toHaveAttribute("tabindex", "0");
    expect(row(COUNT - 1)).toBeNull();
    row(0)!.focus();
    press("Enter");
    expect(chosen()).toBe("BANK_RECEIPT:r0");

    // Down to the last row that fits under the head: nothing scrolls.
    const lastInView = Math.floor((VIEW - HEAD) / CANDIDATE_ROW_HEIGHT) - 1;
    press("ArrowDown", lastInView);
    expect(chosen()).toBe(`BANK_RECEIPT:r${lastInView}`);
    expect(box.scrollTop).toBe(0);
    expect(row(lastInView)).toHaveFocus();

    // Far down: the chosen row is drawn, focused and ends at the bottom of the view.
    press("ArrowDown", 30 - lastInView);
    expect(chosen()).toBe("BANK_RECEIPT:r30");
    expect(row(30)).toHaveFocus();
    expect(box.scrollTop).toBe(rowTop(31) - VIEW);
    expect(row(30)).toHaveAttribute("tabindex", "0");
    expect(row(29)).toHaveAttribute("tabindex", "-1");

    // Back up past the top of the view: the chosen row starts just below the sticky head.
    press("ArrowUp", 20);
    expect(chosen()).toBe("BANK_RECEIPT:r10");
    expect(row(10)).toHaveFocus();
    expect(rowTop(10) - box.scrollTop).toBe(HEAD);

    // Up at the first row stays there.
    press("ArrowUp", 12);
    expect(chosen()).toBe("BANK_RECEIPT:r0");
    expect(box.scrollTop).toBe(0);
  });
});
