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
  const [generation, setGeneration] = useState(0);
  // The last answer with what it answers; loading until it answers the current filter and generation.
  const [answer, setAnswer] = useState<{ filter: LedgerFilter; generation: number; ledgers: TallyLedger[] } | null>(null);

  useEffect(() => onWindowEvent(TALLY_LEDGERS_CHANGED, () => setGeneration((value) => value + 1)), []);

  useEffect(() => {
    let current = true;
    loadTallyLedgers(filter).then(
      (list) => {
        if (current) setAnswer({ filter, generation, ledgers: list });
      },
      () => {
        if (current) setAnswer({ filter, generation, ledgers: NONE });
      },
    );
    return () => {
      current = false;
    };
  }, [filter, generation]);

  const loading = answer === null || answer.filter !== filter || answer.generation !== generation;
  return { ledgers: answer?.ledgers ?? NONE, loading };
}
