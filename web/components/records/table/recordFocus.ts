// Asking a records table to show one record: the pending focus is kept for
// the whole interface until a table that holds the record serves it, so a
// request made before the page has loaded its records is served when they
// arrive.

import { VELK_FOCUS_RECORD, emitWindowEvent } from "@/lib/events";

let pending: string | null = null;

/** Keeps `recordId` as the pending focus and tells the mounted tables. */
export function requestRecordFocus(recordId: string): void {
  pending = recordId;
  emitWindowEvent(VELK_FOCUS_RECORD, { recordId });
}

export function getPendingRecordFocus(): string | null {
  return pending;
}

export function clearPendingRecordFocus(): void {
  pending = null;
}
