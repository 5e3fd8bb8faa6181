"use client";

import { useQuery } from "@tanstack/react-query";
import { tallyLedgersQuery } from "@/lib/queries";
import type { LedgerFilter, TallyLedger } from "./tallyLedgers";

const NONE: TallyLedger[] = [];

/**
 * The ledgers of a filter through the query cache: read when first asked for
 * and whenever the ledgers changed, the list read last shown meanwhile. A
 * failure gives an empty list.
 */
export function useTallyLedgers(filter: LedgerFilter): { ledgers: TallyLedger[]; loading: boolean } {
  const { data, isError, isFetching, isPending } = useQuery(tallyLedgersQuery(filter));
  return { ledgers: isError ? NONE : (data ?? NONE), loading: isFetching || isPending };
}
