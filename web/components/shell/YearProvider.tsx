"use client";

import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { requestLeave } from "@/lib/leaveGuard";
import { LOAD_YEAR, readWorkingYear, subscribeWorkingYear, writeWorkingYear } from "@/lib/workingYear";

export interface YearContextValue {
  year: number;
  setYear(year: number): void;
}

const YearContext = createContext<YearContextValue | null>(null);

/**
 * Provides the working year. It follows the stored value, so a year chosen
 * here or in another window of the interface reaches every reader. A year
 * stored by another window waits for the work this window would lose by the
 * change (a half-filled row): it is taken once that is saved or given up, and
 * not while the user chooses to stay.
 */
export function YearProvider({ children }: { children: ReactNode }) {
  const stored = useSyncExternalStore(subscribeWorkingYear, readWorkingYear, () => LOAD_YEAR);
  const [year, setShownYear] = useState(stored);

  useEffect(() => {
    if (stored === year) return;
    let current = true;
    requestLeave(() => {
      if (current) setShownYear(readWorkingYear());
    });
    return () => {
      current = false;
    };
  }, [stored, year]);

  // The selector of this window asks before it sets the year.
  const setYear = useCallback((next: number) => {
    writeWorkingYear(next);
    setShownYear(next);
  }, []);
  const value = useMemo(() => ({ year, setYear }), [year, setYear]);
  return <YearContext.Provider value={value}>{children}</YearContext.Provider>;
}

/** The working year and its setter. */
export function useYear(): YearContextValue {
  const value = useContext(YearContext);
  if (!value) throw new Error("useYear must be used within a YearProvider");
  return value;
}
