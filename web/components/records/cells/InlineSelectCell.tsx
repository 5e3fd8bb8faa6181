"use client";

import { recordIdText, stopClick, type CellUpdate } from "./cellUpdate";
import type { TableRecord } from "../table/types";

/** A select column's value chosen in place, sent to the page as an update of the record. */
export function InlineSelectCell({
  record,
  columnId,
  value,
  options,
  onUpdate,
}: {
  record: TableRecord;
  columnId: string;
  value: unknown;
  options: readonly string[];
  onUpdate: CellUpdate;
}) {
  const current = String(value);
  // The platform's own select: a page holds two per row, and it costs nothing to draw.
  return (
    <select
      aria-label={columnId}
      value={current}
      onClick={stopClick}
      onChange={(event) => void onUpdate(recordIdText(record), { [columnId]: event.target.value })}
      className="h-7 w-full cursor-pointer rounded-md border border-input bg-transparent px-1.5 text-xs outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50"
    >
      {!options.includes(current) && <option value={current}>{current}</option>}
      {options.map((option) => (
        <option key={option} value={option}>
          {option}
        </option>
      ))}
    </select>
  );
}
