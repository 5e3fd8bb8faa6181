"use client";

// The posting context a records page shares with its flag cells.

import { createContext, useContext } from "react";
import type { TallyPostRequest } from "@/lib/types";
import type { FlagRequestMode } from "./tallyPostRules";

export interface TallyPostApi {
  /** Posting is on in the settings. */
  enabled: boolean;
  isBusy(entityId: string, flagKind: string): boolean;
  /** The error of the flag's last request, or null. */
  errorFor(entityId: string, flagKind: string): string | null;
  /** A flag cell's request: post through the preview, post again ("retry" of a set flag), or take back. */
  requestFlag(request: TallyPostRequest, isSet: boolean, mode: FlagRequestMode): Promise<void>;
}

export const TallyPostContext = createContext<TallyPostApi | null>(null);

/** The page's posting context; null outside a `TallyPostProvider`. */
export function useTallyPost(): TallyPostApi | null {
  return useContext(TallyPostContext);
}
