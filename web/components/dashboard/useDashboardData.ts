"use client";

// The dashboard's three lists of the working year: loaded together at mount
// and at each change of the year, then kept up to date by the record
// changes announced on the window.

import { startTransition, useEffect, useState } from "react";
import { toast } from "sonner";
import { formatError, getBankDailyDeposits, getBankPayments, getBankReceipts, logger } from "@/lib/api";
import { EMPTY_LISTS, mergeDashboardChange, type DashboardLists } from "@/lib/dashboard/dashboardData";
import { DATA_CHANGED, onWindowEvent } from "@/lib/events";

export interface DashboardData {
  lists: DashboardLists;
  /** True until the first load has ended (in success or failure). */
  loading: boolean;
}

export function useDashboardData(year: number): DashboardData {
  const [lists, setLists] = useState<DashboardLists>(EMPTY_LISTS);
  const [loading, setLoading] = useState(true);

  // A later load keeps the lists shown until the new ones arrive; a failure keeps them.
  useEffect(() => {
    let current = true;
    Promise.all([getBankPayments(year), getBankReceipts(year), getBankDailyDeposits(year)])
      .then(([payments, receipts, deposits]) => {
        if (current) setLists({ payments, receipts, deposits });
      })
      .catch((failure: unknown) => {
        if (!current) return;
        logger.error("Failed to load dashboard data:", failure);
        toast.error(formatError(failure));
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [year]);

  useEffect(
    () =>
      onWindowEvent(DATA_CHANGED, (change) => {
        startTransition(() => setLists((current) => mergeDashboardChange(current, change, year)));
      }),
    [year],
  );

  return { lists, loading };
}
