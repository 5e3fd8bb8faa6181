// The records table with a year of 10,000 payments, 2,000 of them carrying
// documents shown as thumbnails in a documents column, driven by run.mjs
// beside it in Chromium. Reports the time to the first rows, and what one
// page of thumbnails cost: metadata requests and PDF first pages drawn.

import { createRoot, type Root } from "react-dom/client";
import { flushSync } from "react-dom";
import { FileThumbnail } from "@/components/documents/thumbnails";
import { DataTable, type RecordColumn } from "@/components/records";
import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import { makePayments, paymentColumns, type Payment } from "../table/payments";
import { counts } from "./stubs/bench";

/** Every `DOCUMENT_EVERY`th payment carries documents. */
const DOCUMENT_EVERY = 5;

/** One to three documents: a voucher PDF, a cheque copy picture, an invoice PDF. */
function documentsOf(payment: Payment, index: number) {
  const docs = [{ path: `2025/${payment.pvNo}/PV-${payment.pvNo}.pdf`, type: "PAYMENT_VOUCHER" }];
  if (index % 2 === 0) docs.push({ path: `2025/${payment.pvNo}/CHQ-${payment.pvNo}.png`, type: "CHEQUE_COPY" });
  if (index % 3 === 0) docs.push({ path: `2025/${payment.pvNo}/INV-${payment.pvNo}.pdf`, type: "INVOICE" });
  return docs;
}

const documentsColumn: RecordColumn<Payment> = {
  accessorKey: "documents",
  header: "DOCUMENTS",
  size: 130,
  minSize: 130,
  cell: ({ record }) => (
    <div className="flex items-center gap-1">
      {normalizeDocuments(record.documents).map((document) => (
        <FileThumbnail key={document.path} file={document} size="sm" as="button" />
      ))}
    </div>
  ),
};

let lastCommit = 0;
let root: Root | null = null;
let data: Payment[] = [];
let columns: RecordColumn<Payment>[] = paymentColumns;

new MutationObserver(() => {
  lastCommit = performance.now();
}).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });

const onUpdate = () => undefined;
const onBatchDelete = async () => undefined;

function Page() {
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

/** Within the visible area enlarged by 200 pixels, as the thumbnails watch it. */
function nearVisible(element: Element): boolean {
  const box = element.getBoundingClientRect();
  return box.bottom >= -200 && box.top <= window.innerHeight + 200 && box.right >= -200 && box.left <= window.innerWidth + 200;
}

const host = () => document.getElementById("root")!;

const bench = {
  setup(count: number, withDocuments: boolean) {
    data = makePayments(count).map((payment, index) =>
      withDocuments && index % DOCUMENT_EVERY === 0
        ? { ...payment, documents: documentsOf(payment, index / DOCUMENT_EVERY) }
        : payment,
    );
    columns = withDocuments ? [documentsColumn, ...paymentColumns] : paymentColumns;
    return data.filter((payment) => payment.documents.length > 0).length;
  },
  async firstRender(): Promise<number> {
    root?.unmount();
    host().innerHTML = "";
    root = createRoot(host());
    const mounted = root;
    return measure(() => flushSync(() => mounted.render(<Page />)));
  },
  async pageChange(): Promise<number> {
    const next = document.querySelector<HTMLButtonElement>('button[aria-label="Go to next page"]')!;
    return measure(() => next.click());
  },
  /** Waits until the thumbnails' requests and drawings have settled. */
  async settle(): Promise<void> {
    await new Promise((resolve) => setTimeout(resolve, 250));
    await idle();
  },
  /** Starts the counts afresh. */
  resetCounts(): void {
    Object.assign(counts, { metaRequests: 0, metaPaths: 0, pdfRenders: 0, addressLookups: 0 });
  },
  snapshot() {
    const pdfs = [...document.querySelectorAll('[data-file-thumbnail="pdf"]')];
    return {
      ...counts,
      rows: document.querySelectorAll("tbody tr[data-row-id]").length,
      thumbnails: document.querySelectorAll("[data-file-thumbnail]").length,
      pdfThumbnails: pdfs.length,
      pdfNearVisible: pdfs.filter(nearVisible).length,
      pdfPictures: pdfs.filter((element) => element.querySelector("img")).length,
    };
  },
};

declare global {
  interface Window {
    velkDocumentsBench: typeof bench;
  }
}
window.velkDocumentsBench = bench;
