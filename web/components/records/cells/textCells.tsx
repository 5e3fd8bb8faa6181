"use client";

// Plain cells a page's columns name as their own renderer: the value as text,
// and a date in the short day/month/year form.

import type { ReactNode } from "react";
import { formatRecordDate } from "../rules/recordDates";
import type { CellRenderContext, TableRecord } from "../table/types";

/** The value as text; nothing for an absent value. */
export const plainTextCell = ({ value }: CellRenderContext<TableRecord>): ReactNode =>
  value === null || value === undefined ? "" : String(value);

/** A date as dd/MM/yy. */
export const shortDateCell = ({ value }: CellRenderContext<TableRecord>): ReactNode => formatRecordDate(value, "dd/MM/yy");
