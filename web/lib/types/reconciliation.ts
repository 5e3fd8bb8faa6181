// Links between statement lines and entries, and the matches a preview proposes.

import type { BankEntityType } from "../domainConstants";
import type { IsoDateTime, Maybe } from "./wire";

export type MatchType = "AUTO_CHEQUE" | "AUTO_TRANSFER" | "MANUAL";

/** Links one statement line to one entry. */
export interface ReconciliationLink {
  id: string;
  statementId: string;
  entityType: BankEntityType;
  entityId: string;
  matchType: MatchType | "CONFLICT";
  amountDiff: number;
  dateDiffDays: number;
  bankRef?: Maybe<string>;
  batchId: string;
  createdBy?: Maybe<string>;
  createdAt: IsoDateTime;
}

/** A match a reconciliation preview proposes; `entityId` is empty for a conflict without a single candidate. */
export interface ReconciliationMatch {
  statementId: string;
  entityType: string;
  entityId: string;
  matchType: MatchType | "CONFLICT";
  amountDiff?: Maybe<number>;
  dateDiffDays?: Maybe<number>;
  bankRef?: Maybe<string>;
  entryDate?: Maybe<IsoDateTime>;
  entrySlNo?: Maybe<string | number>;
  entryRef?: Maybe<string>;
  entryParty?: Maybe<string>;
  entryAmount?: Maybe<number>;
  entryChequeNo?: Maybe<string>;
  reason?: Maybe<string>;
}
