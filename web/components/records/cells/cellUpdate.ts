// What a cell that changes its record in place shares: the page's update of
// one record, the record's id as sent, and the click kept from the row.

import type { TableRecord } from "../table/types";

export type CellUpdate = (id: string, patch: Record<string, unknown>) => unknown;

/** Keeps a click in a cell's control from opening the row's editor. */
export const stopClick = (event: { stopPropagation(): void }) => event.stopPropagation();

export function recordIdText(record: TableRecord): string {
  return record.id === null || record.id === undefined ? "" : String(record.id);
}
