// The records table with a year of 10,000 payments, driven by run.mjs beside it
// in Chromium. Each step reports the time from its start until the table has
// drawn it (see harness.tsx).

import { makePayments, paymentColumns, type Payment } from "./payments";
import { idle, measure, nextPage, renderTable } from "./harness";

let data: Payment[] = [];

const bench = {
  setup(count: number) {
    data = makePayments(count);
  },
  firstRender: (): Promise<number> => renderTable(paymentColumns, data),
  async keystroke(text: string): Promise<number> {
    const input = document.querySelector<HTMLInputElement>('input[aria-label="Search table"]')!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    return measure(() => {
      setter.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
  },
  /** Opens the filter popover of a column by its button. */
  async openFilter(columnId: string): Promise<number> {
    const button = document.querySelector<HTMLButtonElement>(
      `thead th[data-column-id="${columnId}"] button[aria-label="Filter column"]`,
    )!;
    return measure(() => button.click());
  },
  /** Sets the text of the open filter popover's search box, as one typed key does. */
  async filterKeystroke(text: string): Promise<number> {
    const input = document.querySelector<HTMLInputElement>('input[aria-label="Search values"]')!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    return measure(() => {
      setter.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
  },
  /** Closes the open filter popover with Escape. */
  async closeFilter(): Promise<void> {
    const input = document.querySelector<HTMLInputElement>('input[aria-label="Search values"]');
    input?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    await idle();
  },
  /** The value lines the open filter popover has drawn. */
  filterLinesDrawn(): number {
    return document.querySelectorAll("[data-filter-values] [data-value]").length;
  },
  pageChange: nextPage,
  rowsShown(): number {
    return document.querySelectorAll("tbody tr[data-row-id]").length;
  },
  position(): string {
    return document.querySelector('[data-testid="page-position"]')?.textContent ?? "";
  },
};

declare global {
  interface Window {
    velkBench: typeof bench;
  }
}
window.velkBench = bench;
