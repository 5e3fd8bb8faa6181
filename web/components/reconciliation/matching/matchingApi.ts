// The server calls of the matching dialogs, with their replies checked: the
// confirmation and the entry a link names.

import { z } from "zod";
import { confirmReconciliation, getRecoEntry } from "@/lib/api";
import { checkReply } from "@/lib/api/replies";
import { serverQuery } from "@/lib/queries";
import { reconciliationLinkSchema } from "@/lib/types/reconciliation";
import type { ConfirmItem } from "./matchingRules";

const confirmReplySchema = z.looseObject({
  confirmed: z.array(reconciliationLinkSchema),
  batchId: z.string().nullish(),
});

export interface Confirmation {
  /** How many lines were linked. */
  confirmed: number;
  /** The batch an undo takes back, when the server named one. */
  batchId: string | null;
}

export async function sendConfirmation(items: ConfirmItem[]): Promise<Confirmation> {
  const reply = checkReply("confirm_reconciliation", confirmReplySchema, await confirmReconciliation(items));
  return { confirmed: reply.confirmed.length, batchId: reply.batchId || null };
}

const entrySchema = z.looseObject({ id: z.union([z.string(), z.number()]).transform(String) });

/** The payment, receipt or deposit a link names. */
export async function fetchRecoEntry(entityType: string, entityId: string): Promise<Record<string, unknown>> {
  return checkReply("get_reco_entry", entrySchema, await getRecoEntry(entityType, entityId));
}

/** The entry a link names, as a read of the query cache (stale once its kind of record changed). */
export const recoEntryQuery = (entityType: string, entityId: string) =>
  serverQuery("get_reco_entry", { entityType, entityId }, () => fetchRecoEntry(entityType, entityId));
