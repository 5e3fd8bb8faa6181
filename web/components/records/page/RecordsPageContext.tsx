"use client";

import { createContext, useContext } from "react";
import type { RecordKind } from "@/lib/events";
import type { TableRecord } from "../table/types";

/** How a row form learns that its record was deleted elsewhere, and what it then tells the user. */
export interface RecordDeletion {
  kind: RecordKind;
  /** Shown when the form held typed changes, which are not saved. */
  message: string;
}

export interface RecordsPageContextValue {
  /** The page's rows as held, not as the table sorts them. */
  rows: readonly TableRecord[];
  /** The working year the page shows. */
  year: number;
  deletion?: RecordDeletion;
}

/** What a records page tells its row form beyond what the table hands it. */
export const RecordsPageContext = createContext<RecordsPageContextValue>({ rows: [], year: new Date().getFullYear() });

export const useRecordsPageContext = () => useContext(RecordsPageContext);
