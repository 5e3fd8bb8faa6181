// Column types and the saved layout of a table.

import type { BankEntityType } from "../domainConstants";
import type { Maybe } from "./wire";

export type ColumnType = "text" | "number" | "date" | "select" | "checkbox" | "docs";
export type NumberColumnFormat = "raw" | "decimal" | "separator" | "decimal-separator";
export type TallyFlagKind = "PDC_ENTRY" | "BANK_ENTRY" | "BANK_RECO";

export interface ColumnMeta {
  type: ColumnType;
  /** For "number" a `NumberColumnFormat`, for "date" one of `DATE_FORMATS`. */
  format?: string;
  tallyFlag?: TallyFlagKind;
  tallyEntity?: BankEntityType;
}

export interface TablePreferences {
  settings: {
    columnOrder: string[];
    columnSizing: Record<string, number>;
  };
  columnTypes?: Maybe<Record<string, ColumnMeta>>;
}
