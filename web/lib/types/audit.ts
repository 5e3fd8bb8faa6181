// The change history the server keeps.

import type { IsoDateTime, Maybe } from "./wire";

export type AuditAction =
  | "CREATE"
  | "UPDATE"
  | "DELETE"
  | "RECONCILE"
  | "UNDO"
  | "REDO"
  | "DOCUMENT_ADD"
  | "TALLY_PDC"
  | "TALLY_ENTRY"
  | "TALLY_RECO"
  | "TALLY_UNDO";

export type AuditDiff = Record<string, { old: unknown; new: unknown }>;

/** One change of one record. */
export interface AuditLogEntry {
  id: string;
  entityType: string;
  entityId: string;
  action: AuditAction | string;
  /** Parsed by the command layer from its JSON text; null when unreadable. */
  diff: AuditDiff | null;
  snapshot?: Maybe<Record<string, unknown>>;
  changedBy: string;
  createdAt: IsoDateTime;
  isUndone: boolean;
  batchId?: Maybe<string>;
}
