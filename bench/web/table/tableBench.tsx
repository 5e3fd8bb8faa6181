// The records table with a year of 10,000 payments, driven by run.mjs beside it
// in Chromium. Each step reports the time from its start until the table has
// drawn it: the last change of the page's document that the step caused, its
// effects and the renders they cause included.

import { createRoot, type Root } from "react-dom/client";
import { flushSync } from "react-dom";
import { DataTable } from "@/components/records";
import { makePayments, paymentColumns, type Payment } from "./payments";

let lastCommit = 0;
let root: Root | null = null;
let data: Payment[] = [];

// Every drawing of the table changes the document; the observer notes when.
new MutationObserver(() => {
  lastCommit = performance.now();
}).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });

const onUpdate = () => undefined;
const onBatchDelete = async () => undefined;

function Page() {
  return (
    <div style={{ height: 720, display: "flex", flexDirection: "column" }}>
      <DataTable<Payment>
        columns={paymentColumns}
        data={data}
        tableId="bank-payments"
        entityType="BANK_PAYMENT"
        onUpdate={onUpdate}
        enableRowSelection
        onBatchDelete={onBatchDelete}
        initialPreferences={{ sorting: [{ id: "slNo", desc: true }] }}
      />
    </div>
  );
}

/** Resolves when the scheduler and every queued effect have run. */
function idle(): Promise<void> {
  return new Promise((resolve) => setTimeout(() => setTimeout(() => setTimeout(resolve, 0), 0), 0));
}

async function measure(step: () => void): Promise<number> {
  await idle();
  const start = performance.now();
  lastCommit = start;
  step();
  await idle();
  return lastCommit - start;
}

const host = () => document.getElementById("root")!;

const bench = {
  setup(count: number) {
    data = makePayments(count);
  },
  async firstRender(): Promise<number> {
    root?.unmount();
    host().innerHTML = "";
    root = createRoot(host());
    const mounted = root;
    return measure(() => flushSync(() => mounted.render(<Page />)));
  },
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
  async pageChange(): Promise<number> {
    const next = document.querySelector<HTMLButtonElement>('button[aria-label="Go to next page"]')!;
    return measure(() => next.click());
  },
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
