"use client";

// The places of the matching dialogs and of auto add. The page and the
// statement lines table already open them with their final props; until
// they are built they show nothing.

import type { ReconciliationMatch, StatementRow } from "@/lib/types";

export interface ReconciliationPreviewDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  rows: readonly StatementRow[];
  years: readonly number[];
  linkedIds: ReadonlySet<string>;
  onConfirmed: () => void;
}

/** The server's automatic matches and conflicts, confirmed from here. */
export function ReconciliationPreviewDialog(props: ReconciliationPreviewDialogProps): null {
  void props;
  return null;
}

export interface ManualMatchDialogProps {
  row: StatementRow | null;
  years: readonly number[];
  linkedIds: ReadonlySet<string>;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onMatched: () => void;
}

/** Picking the entry of one statement line by hand. */
export function ManualMatchDialog(props: ManualMatchDialogProps): null {
  void props;
  return null;
}

export interface MatchDetailDialogProps {
  row: StatementRow | null;
  match?: ReconciliationMatch;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  headline?: string;
  isPreview?: boolean;
}

/** A matched (or proposed) line beside its entry. */
export function MatchDetailDialog(props: MatchDetailDialogProps): null {
  void props;
  return null;
}

export { AutoAddDialog, type AutoAddDialogProps } from "./autoAddPlace";
