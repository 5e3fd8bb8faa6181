// The server calls of the matching dialogs, with their replies checked: the
// confirmation, the entry a link names, and the entries offered for a manual
// match.

import { z } from "zod";
import { confirmReconciliation, getBankDailyDeposits, getBankPayments, getBankReceipts, getRecoEntry } from "@/lib/api";
import { checkReply } from "@/lib/api/replies";
import { serverQuery } from "@/lib/queries";
import type { ReconEntityType } from "@/lib/reconciliation/reconciliationRules";
import { reconciliationLinkSchema } from "@/lib/types/reconciliation";
import { CANDIDATE_KIND_ORDER, toCandidate, type ConfirmItem, type MatchCandidate } from "./matchingRules";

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

/** The command that lists a year's entries of the kind. */
function listOf(kind: ReconEntityType): (year: number) => Promise<readonly Record<string, unknown>[]> {
  if (kind === "BANK_PAYMENT") return getBankPayments;
  return kind === "BANK_RECEIPT" ? getBankReceipts : getBankDailyDeposits;
}

/**
 * The entries of every year and allowed kind, all asked for at once: the
 * payments, then the receipts, then the deposits, each kind's years in the
 * order their replies came. One failed read fails the whole list.
 */
export async function fetchCandidates(
  years: readonly number[],
  allowed: readonly ReconEntityType[],
  linkedIds: ReadonlySet<string>,
): Promise<MatchCandidate[]> {
  const arrived = new Map<ReconEntityType, MatchCandidate[]>(allowed.map((kind) => [kind, []]));
  await Promise.all(
    allowed.flatMap((kind) =>
      years.map((year) =>
        listOf(kind)(year).then((records) => {
          arrived.get(kind)!.push(...records.map((record) => toCandidate(kind, record, linkedIds)));
        }),
      ),
    ),
  );
  return CANDIDATE_KIND_ORDER.flatMap((kind) => arrived.get(kind) ?? []);
}
