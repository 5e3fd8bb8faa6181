// The records page set-up of the bank receipts page.

import { setUpRecordsPage, type RecordsPageUnderTest } from "./paymentsPage.ts";

export const RECEIPTS_PAGE: RecordsPageUnderTest = {
  route: "/bank-receipts",
  entityType: "BANK_RECEIPT",
  createCommand: "create_bank_receipt",
};

export const setUpReceiptsPage = () => setUpRecordsPage(RECEIPTS_PAGE);
