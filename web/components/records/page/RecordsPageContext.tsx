"use client";

import { createContext, useContext } from "react";
import type { TableRecord } from "../table/types";

export interface RecordsPageContextValue {
  /** The page's rows as held, not as the table sorts them. */
  rows: readonly TableRecord[];
  /** The working year the page shows. */
  year: number;
}

/** What a records page tells its row form beyond what the table hands it. */
export const RecordsPageContext = createContext<RecordsPageContextValue>({ rows: [], year: new Date().getFullYear() });

export const useRecordsPageContext = () => useContext(RecordsPageContext);
