// What the three bank records (payments, receipts, daily deposits) share.

import { z } from "zod";
import { documentListSchema } from "./document";
import { maybeDate, maybeNumber, maybeText, maybeTextOrNumber } from "./wire";

/** The keys every bank record has; the server keeps `createdBy` to `updatedAt`, the interface never sends them. */
export const bankRecordShape = {
  id: z.string(),
  /** The working year. */
  year: z.number(),
  /** Serial number within the kind; forms hold and send it as a text. */
  slNo: maybeTextOrNumber,
  amount: maybeNumber,
  narration: maybeText,
  documents: documentListSchema.nullish(),
  createdBy: maybeText,
  updatedBy: maybeText,
  createdAt: maybeDate,
  updatedAt: maybeDate,
};
