// What every record on the wire shares, and the schema pieces the record
// schemas are built from.
//
// Conventions of every record:
// - keys travel exactly as declared; a key without a value may be absent or
//   null, and readers treat both alike;
// - ids are texts and are compared as texts;
// - amounts are numbers in AED;
// - calendar dates travel as the ISO text of midnight UTC of that day
//   (2025-03-07T00:00:00.000Z); forms hold them as "yyyy-MM-dd"
//   (`toIsoDateOnly`) and send them back with `calendarDateToWire`; time
//   stamps are ISO texts of the moment;
// - the flags `pdcEntry`, `bankEntry` and `bankReconciled` are written "Yes"
//   or "" and read by the rules of `flags.ts`.
//
// Record schemas are loose: keys a server adds travel on unchecked.

import { z } from "zod";

/** Keys without a value may be absent or null. */
export type Maybe<T> = T | null | undefined;

/** Any record as it travels on the wire. */
export interface WireRecord {
  [key: string]: unknown;
}

/** An ISO 8601 date-time text. */
export type IsoDateTime = string;

/** A text that may be absent or null. */
export const maybeText = z.string().nullish();

/** A number that may be absent or null. */
export const maybeNumber = z.number().nullish();

/** A boolean that may be absent or null. */
export const maybeBoolean = z.boolean().nullish();

/**
 * A date or time stamp: an ISO text that reads as a date (the empty text
 * counts as no date), absent or null. Anything else is refused rather than
 * read as "no date".
 */
export const maybeDate = z
  .string()
  .refine((text) => text === "" || !Number.isNaN(Date.parse(text)), "expected an ISO date")
  .nullish();

/** A flag as stored ("Yes", "" or a legacy text); some servers send booleans. */
export const maybeFlag = z.union([z.string(), z.boolean()]).nullish();

/** A text that some servers send as a number (serial and cheque numbers). */
export const maybeTextOrNumber = z.union([z.string(), z.number()]).nullish();
