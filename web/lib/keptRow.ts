// A row that was being typed when the window had to return to the sign-in
// page (the session ended: a server restart that kept no sessions). Its
// unsaved values are kept for this window only, in memory and never on disk,
// for the user who typed them: after that user signs in again, the records
// page offers them back; another user signing in drops them.

/** The unsaved values of one row form: the fields the user changed, over the record (or a new row). */
export interface KeptRow {
  entityType: string;
  /** The edited record; null for a new row. */
  recordId: string | null;
  changes: Record<string, unknown>;
}

/** An open row form, as the keeping reads it. */
export interface UnsavedRowSource {
  /** Its unsaved values; null when it holds none. */
  read(): KeptRow | null;
  /** The values are kept: the form must neither save nor drop them on its way out. */
  release(): void;
}

const sources = new Set<UnsavedRowSource>();
const listeners = new Set<() => void>();
/** The user the session gate last saw signed in; null once the window went to the sign-in page. */
let signedInUser: string | null = null;
let kept: { userId: string; row: KeptRow } | null = null;
/** A kept row the user chose to restore, waiting for its row form to open. */
let restoring: KeptRow | null = null;
let version = 0;

function changed(): void {
  version += 1;
  for (const listener of [...listeners]) listener();
}

export function registerUnsavedRow(source: UnsavedRowSource): () => void {
  sources.add(source);
  return () => sources.delete(source);
}

/**
 * The session gate found this user signed in. A row kept for another user is
 * dropped. Nobody signed in (null) changes nothing: the keeping that follows
 * still has to know who was typing.
 */
export function noteSignedInUser(userId: string | null): void {
  if (userId === null) return;
  if (kept && kept.userId !== userId) kept = null;
  if (signedInUser === userId) return;
  signedInUser = userId;
  changed();
}

/**
 * The window goes to the sign-in page: the first open row form holding
 * unsaved values gives them up to be kept, for the user last seen signed in.
 */
export function keepUnsavedRowForSignIn(): void {
  const userId = signedInUser;
  signedInUser = null;
  if (userId !== null) {
    for (const source of sources) {
      const row = source.read();
      if (row && Object.keys(row.changes).length > 0) {
        kept = { userId, row };
        source.release();
        break;
      }
    }
  }
  changed();
}

/** The row kept for the user signed in now on a page of that entity type, or null. */
export function keptRowFor(entityType: string): KeptRow | null {
  return kept && kept.userId === signedInUser && kept.row.entityType === entityType ? kept.row : null;
}

export function dropKeptRow(): void {
  kept = null;
  restoring = null;
  changed();
}

/** The user chose to restore the kept row: the next row form of its record takes its values. */
export function restoreKeptRow(): KeptRow | null {
  restoring = kept?.userId === signedInUser ? kept.row : null;
  kept = null;
  changed();
  return restoring;
}

/** The values to restore into a row form of that record (null recordId: a new row); null when none wait for it. */
export function restoredValuesFor(entityType: string, recordId: string | null): Record<string, unknown> | null {
  if (!restoring || restoring.entityType !== entityType || restoring.recordId !== recordId) return null;
  return restoring.changes;
}

/** The row form has taken the restored values: no other form takes them again. */
export function settleRestoredValues(): void {
  restoring = null;
}

export function subscribeKeptRow(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Changes whenever what `keptRowFor` answers may have changed. */
export const keptRowVersion = () => version;
