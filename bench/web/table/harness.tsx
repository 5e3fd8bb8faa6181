// What the table benchmarks share: the records table set up as the payments
// page sets it up, and the time of one step from its start until the table has
// drawn it: the last change of the page's document that the step caused, its
// effects and the renders they cause included.

import { createRoot, type Root } from "react-dom/client";
import { flushSync } from "react-dom";
import { DataTable } from "@/components/records/table/DataTable";
import type { RecordColumn } from "@/components/records/table/types";
import type { Payment } from "./payments";

let lastCommit = 0;

// Every drawing of the table changes the document; the observer notes when.
new MutationObserver(() => {
  lastCommit = performance.now();
}).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });

const onUpdate = () => undefined;
const onBatchDelete = async () => undefined;

function BenchTable({ columns, data }: { columns: RecordColumn<Payment>[]; data: Payment[] }) {
  return (
    <div style={{ height: 720, display: "flex", flexDirection: "column" }}>
      <DataTable<Payment>
        columns={columns}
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
export function idle(): Promise<void> {
  return new Promise((resolve) => setTimeout(() => setTimeout(() => setTimeout(resolve, 0), 0), 0));
}

export async function measure(step: () => void): Promise<number> {
  await idle();
  const start = performance.now();
  lastCommit = start;
  step();
  await idle();
  return lastCommit - start;
}

let root: Root | null = null;
const host = () => document.getElementById("root")!;

/** Draws the table afresh in the page's root; answers the time until it is drawn. */
export function renderTable(columns: RecordColumn<Payment>[], data: Payment[]): Promise<number> {
  root?.unmount();
  host().innerHTML = "";
  root = createRoot(host());
  const mounted = root;
  return measure(() => flushSync(() => mounted.render(<BenchTable columns={columns} data={data} />)));
}

/** Turns to the table's next page. */
export function nextPage(): Promise<number> {
  const next = document.querySelector<HTMLButtonElement>('button[aria-label="Go to next page"]')!;
  return measure(() => next.click());
}
