// The long-list rows over the virtualiser in jsdom, which lays nothing out:
// the box counts at its expected height, and heads and rows are given
// heights here by a stub of `offsetHeight`.

import { stubOffsetHeight } from "@/tests/domStubs";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { SpaceRow, UNMEASURED_BOX_HEIGHT, useVirtualRows } from "./virtualRows";

const ROW = 30;
const HEAD = 36;

// Heads and rows laid out: a head of HEAD pixels, a row of its `data-height` (none: not laid out).
let undoLayout = () => undefined as void;
beforeEach(() => {
  undoLayout = stubOffsetHeight((element) => (element.tagName === "THEAD" ? HEAD : Number(element.dataset.height ?? 0)));
});
afterEach(() => undoLayout());

function Table({
  count,
  heights,
  measured = false,
}: {
  count: number;
  heights?: (index: number) => number;
  measured?: boolean;
}) {
  const { boxRef, headRef, rows, measureRow, spaceAbove, spaceBelow } = useVirtualRows({
    count,
    rowHeight: ROW,
    measured,
    keyOf: (index) => `r${index}`,
  });
  return (
    <div ref={boxRef} data-testid="box">
      <table>
        <thead ref={headRef}>
          <tr>
            <th>Head</th>
          </tr>
        </thead>
        <tbody>
          <SpaceRow height={spaceAbove} />
          {rows.map(({ index, key }) => (
            <tr key={key} ref={measured ? measureRow : undefined} data-index={index} data-height={heights?.(index)}>
              <td>{index}</td>
            </tr>
          ))}
          <SpaceRow height={spaceBelow} />
        </tbody>
      </table>
    </div>
  );
}

const drawn = () => [...document.querySelectorAll("tbody tr[data-index]")].map((row) => Number(row.getAttribute("data-index")));
const spaces = () =>
  [...document.querySelectorAll<HTMLElement>("tbody tr[aria-hidden]")].map((row) => Number.parseFloat(row.style.height));
const scrollTo = (top: number) =>
  act(() => {
    const box = screen.getByTestId("box");
    box.scrollTop = top;
    fireEvent.scroll(box);
  });

/** Rows in a box of the expected height; ten more are drawn either side. */
const IN_VIEW = UNMEASURED_BOX_HEIGHT / ROW;
/** Rows in view at the top, below the head. */
const IN_VIEW_AT_TOP = Math.ceil((UNMEASURED_BOX_HEIGHT - HEAD) / ROW);

describe("rows of one height", () => {
  // rows, scroll position, first and last row drawn
  it.each([
    [10_000, 0, 0, IN_VIEW_AT_TOP - 1 + 10],
    [10_000, HEAD + 5000 * ROW, 4990, 5000 + IN_VIEW - 1 + 10],
    // Half a row further, one more row shows in part at the bottom.
    [10_000, HEAD + 5000 * ROW + ROW / 2, 4990, 5000 + IN_VIEW + 10],
    [10_000, HEAD + 20_000 * ROW, 10_000 - IN_VIEW - 10, 9999],
    [5, 0, 0, 4],
  ])("%i rows scrolled to %i: rows %i to %i drawn, the rest kept as room", (count, top, first, last) => {
    render(<Table count={count} />);
    scrollTo(top);
    const rows = drawn();
    expect(rows[0]).toBe(first);
    expect(rows[rows.length - 1]).toBe(last);
    // The room above and below and the rows drawn add up to every row: the scroll bar reads the whole list.
    const [above, below] = [first * ROW, (count - 1 - last) * ROW];
    expect(spaces()).toEqual([above, below].filter((height) => height > 0));
  });

  it("draws nothing and keeps no room for no rows", () => {
    render(<Table count={0} />);
    expect(drawn()).toEqual([]);
    expect(spaces()).toEqual([]);
  });
});

describe("rows of differing heights", () => {
  it("fills the box by the rows' measured heights, not the estimate", () => {
    // Every row 60 pixels high, twice the estimate: half as many fill the box.
    render(<Table count={1000} measured heights={() => 2 * ROW} />);
    const rows = drawn();
    expect(rows[0]).toBe(0);
    expect(rows[rows.length - 1]).toBe(Math.ceil((UNMEASURED_BOX_HEIGHT - HEAD) / (2 * ROW)) - 1 + 10);
  });

  it("keeps the estimate for a row that is not laid out", () => {
    render(<Table count={1000} measured />);
    const rows = drawn();
    expect(rows).toHaveLength(IN_VIEW_AT_TOP + 10);
    expect(spaces()).toEqual([(1000 - rows.length) * ROW]);
  });
});
