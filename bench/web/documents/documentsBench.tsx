// The records table with a year of 10,000 payments, 2,000 of them carrying
// documents shown as thumbnails in a documents column, driven by run.mjs
// beside it in Chromium. Reports the time to the first rows, and what one
// page of thumbnails cost: metadata requests and PDF first pages drawn.

import { idle, nextPage, renderTable } from "../table/harness";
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

let data: Payment[] = [];

/** Within the visible area enlarged by 200 pixels, as the thumbnails watch it. */
function nearVisible(element: Element): boolean {
  const box = element.getBoundingClientRect();
  return box.bottom >= -200 && box.top <= window.innerHeight + 200 && box.right >= -200 && box.left <= window.innerWidth + 200;
}

const bench = {
  setup(count: number, withDocuments: boolean) {
    data = makePayments(count).map((payment, index) =>
      withDocuments && index % DOCUMENT_EVERY === 0
        ? { ...payment, documents: documentsOf(payment, index / DOCUMENT_EVERY) }
        : payment,
    );
    return data.filter((payment) => payment.documents.length > 0).length;
  },
  firstRender: (): Promise<number> => renderTable(paymentColumns, data),
  pageChange: nextPage,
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
