// The accounting package: settings, connection test, ledgers and postings.
// The server does all talking to the package; every reply is checked.

import { z } from "zod";
import {
  tallyConnectionTestSchema,
  tallyLedgerSchema,
  tallyPostPreviewSchema,
  tallyPostRecordSchema,
  tallyPostResultSchema,
  tallySettingsSchema,
  tallySyncStatusSchema,
  type TallyEntityType,
  type TallyPostRequest,
  type TallySettings,
} from "../types/tally";
import { sendChecked, sendWsCommand } from "./core";

export const getTallySettings = () => sendChecked("get_tally_settings", tallySettingsSchema);
export const saveTallySettings = (request: TallySettings) => sendWsCommand<unknown>("save_tally_settings", { request });
export const testTallyConnection = () => sendChecked("test_tally_connection", tallyConnectionTestSchema);
/** Answers when the sync has finished. */
export const startTallyLedgerSync = () => sendChecked("start_tally_ledger_sync", tallySyncStatusSchema);
export const getTallySyncStatus = () => sendChecked("get_tally_sync_status", tallySyncStatusSchema);
/** `filter` "payment" or "receipt". */
export const listTallyLedgers = (filter: string) => sendChecked("list_tally_ledgers", z.array(tallyLedgerSchema), { filter });
export const tallyPreviewPost = (request: TallyPostRequest) =>
  sendChecked("tally_preview_post", tallyPostPreviewSchema, { request });
export const tallyPost = (request: TallyPostRequest) => sendChecked("tally_post", tallyPostResultSchema, { request });
/** Sends the caller's request with `confirm` true added. */
export const tallyRevertReconciliation = (request: TallyPostRequest) =>
  sendChecked("tally_revert_reconciliation", tallyPostResultSchema, { request: { ...request, confirm: true } });
/** The last attempt per flag kind of one record. */
export const getTallyPost = (entityType: TallyEntityType, entityId: string) =>
  sendChecked("get_tally_post", z.array(tallyPostRecordSchema), { request: { entityType, entityId } });
