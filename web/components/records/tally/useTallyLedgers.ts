"use client";

import { useEffect, useState } from "react";
import { TALLY_LEDGERS_CHANGED, onWindowEvent } from "@/lib/events";
import { loadTallyLedgers, type LedgerFilter, type TallyLedger } from "./tallyLedgers";

const NONE: TallyLedger[] = [];

/**
 * The ledgers of a filter through the shared cache: loaded when mounted, when
 * the filter changes and whenever the ledgers changed. A failure gives an
 * empty list; an answer for an earlier load or after unmount is dropped.
 */
export function useTallyLedgers(filter: LedgerFilter): { ledgers: TallyLedger[]; loading: boolean } {
  const [ledgers, setLedgers] = useState<TallyLedger[]>(NONE);
  const [loading, setLoading] = useState(true);
  const [generation, setGeneration] = useState(0);

  useEffect(() => onWindowEvent(TALLY_LEDGERS_CHANGED, () => setGeneration((value) => value + 1)), []);

  useEffect(() => {
    let current = true;
    setLoading(true);
    loadTallyLedgers(filter).then(
      (list) => {
        if (!current) return;
        setLedgers(list);
        setLoading(false);
      },
      () => {
        if (!current) return;
        setLedgers(NONE);
        setLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [filter, generation]);

  return { ledgers, loading };
}
