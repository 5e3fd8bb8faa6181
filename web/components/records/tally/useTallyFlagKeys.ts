"use client";

// The busy and error state of a page's flags, each under "{entityId}|{flagKind}".

import { useCallback, useMemo, useState } from "react";
import type { TallyPostRequest } from "@/lib/types";
import { tallyKey } from "./tallyPostRules";

export interface TallyFlagKeys {
  busy: ReadonlySet<string>;
  errors: ReadonlyMap<string, string>;
  markBusy(key: string, busy: boolean): void;
  /** Holds `error` under the key; null clears it. */
  setError(key: string, error: string | null): void;
}

export function requestKey(request: TallyPostRequest): string {
  return tallyKey(String(request.entityId ?? ""), String(request.flagKind ?? ""));
}

export function useTallyFlagKeys(): TallyFlagKeys {
  const [busy, setBusy] = useState<ReadonlySet<string>>(() => new Set());
  const [errors, setErrors] = useState<ReadonlyMap<string, string>>(() => new Map());

  const markBusy = useCallback((key: string, on: boolean) => {
    setBusy((current) => {
      if (current.has(key) === on) return current;
      const next = new Set(current);
      if (on) next.add(key);
      else next.delete(key);
      return next;
    });
  }, []);

  const setError = useCallback((key: string, error: string | null) => {
    setErrors((current) => {
      if (error === null ? !current.has(key) : current.get(key) === error) return current;
      const next = new Map(current);
      if (error === null) next.delete(key);
      else next.set(key, error);
      return next;
    });
  }, []);

  return useMemo(() => ({ busy, errors, markBusy, setError }), [busy, errors, markBusy, setError]);
}
