"use client";

import { createContext, useCallback, useContext, useMemo, useSyncExternalStore, type ReactNode } from "react";
import { LOAD_YEAR, readWorkingYear, subscribeWorkingYear, writeWorkingYear } from "@/lib/workingYear";

export interface YearContextValue {
  year: number;
  setYear(year: number): void;
}

const YearContext = createContext<YearContextValue | null>(null);

/**
 * Provides the working year. It follows the stored value, so a year chosen
 * here or in another window of the interface reaches every reader.
 */
export function YearProvider({ children }: { children: ReactNode }) {
  const year = useSyncExternalStore(subscribeWorkingYear, readWorkingYear, () => LOAD_YEAR);
  const setYear = useCallback((next: number) => writeWorkingYear(next), []);
  const value = useMemo(() => ({ year, setYear }), [year, setYear]);
  return <YearContext.Provider value={value}>{children}</YearContext.Provider>;
}

/** The working year and its setter. */
export function useYear(): YearContextValue {
  const value = useContext(YearContext);
  if (!value) throw new Error("useYear must be used within a YearProvider");
  return value;
}
