// The accounting package: settings, ledger sync and postings.

import type { TallyFlagKind } from "./tablePreferences";
import type { IdRecord, IsoDateTime, Maybe, WireRecord } from "./wire";

/** The posting settings; the code reads `enabled` (the settings page owns the other fields). */
export interface TallySettings extends WireRecord {
  enabled?: Maybe<boolean>;
}

export interface TallySyncStatus extends WireRecord {
  ledgerCount?: Maybe<number>;
  paymentCount?: Maybe<number>;
  receiptCount?: Maybe<number>;
  otherCount?: Maybe<number>;
  finishedAt?: Maybe<IsoDateTime>;
  /** "OK" when good. */
  status?: Maybe<string>;
  error?: Maybe<string>;
}

export interface TallyLedger extends IdRecord {
  name: string;
  parentGroup?: Maybe<string>;
  closingBalance?: Maybe<number>;
}

/** Which flag of which entry to post. */
export interface TallyPostRequest extends WireRecord {
  entityType?: string;
  entityId?: string;
  flagKind?: TallyFlagKind;
}

export interface TallyPostLine extends WireRecord {
  ledger: string;
  amount: number;
  side: string;
  editable?: boolean;
}

export interface TallyPostPreview extends WireRecord {
  flagKind?: TallyFlagKind;
  voucherType?: string;
  voucherNumber?: Maybe<string>;
  date?: string;
  reference?: string;
  narration?: string;
  lines?: TallyPostLine[];
  warnings?: string[];
  willBeBlocked?: boolean;
  guardErrors?: string[];
  localOnly?: boolean;
}

export interface TallyPostResult extends WireRecord {
  /** SUCCESS, EXISTS, REVERTED, MATCHED_REVERTED, RECON_WRITE_UNSUPPORTED or another text. */
  status?: string;
  voucherNumber?: Maybe<string>;
  warnings?: string[];
  error?: Maybe<string>;
}

/** One posting of an entry (`get_tally_post`). */
export interface TallyPostRecord extends IdRecord {
  flagKind?: TallyFlagKind;
  status?: string;
  voucherNumber?: Maybe<string>;
  voucherDate?: Maybe<string>;
  updatedAt?: Maybe<IsoDateTime>;
  error?: Maybe<string>;
}
