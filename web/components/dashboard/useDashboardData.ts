"use client";

// The dashboard's lists of the working year, from the year's records in the
// query cache (shared with the records pages and kept current there by the
// pushed changes). Only what is shown is read: payments and receipts for the
// overview's figures, deposits once the compliance tab is open.

import { useEffect } from "react";
import { toast } from "sonner";
import { formatError, logger } from "@/lib/api";
import type { DashboardLists, DashboardRecord } from "@/lib/dashboard/dashboardData";
import { useYearRecords } from "@/lib/queries";

export interface DashboardData {
  lists: DashboardLists;
  /** True until the overview's lists have been read (in success or failure). */
  loading: boolean;
}

const NONE: readonly DashboardRecord[] = [];

function useReportedFailure(failure: Error | null): void {
  useEffect(() => {
    if (!failure) return;
    logger.error("Failed to load dashboard data:", failure);
    toast.error(formatError(failure));
  }, [failure]);
}

export function useDashboardData(year: number, { withDeposits }: { withDeposits: boolean }): DashboardData {
  const payments = useYearRecords("payments", year);
  const receipts = useYearRecords("receipts", year);
  const deposits = useYearRecords("deposits", year, { enabled: withDeposits });
  useReportedFailure(payments.error);
  useReportedFailure(receipts.error);
  useReportedFailure(deposits.error);
  return {
    lists: { payments: payments.data ?? NONE, receipts: receipts.data ?? NONE, deposits: deposits.data ?? NONE },
    loading: payments.isPending || receipts.isPending,
  };
}
