import { z } from "zod";
import { maybeText } from "./wire";

/** A remembered input value, offered again as a suggestion. */
export const fieldMemorySchema = z.looseObject({
  id: z.string(),
  tableId: z.string(),
  columnId: z.string(),
  value: z.string(),
  useCount: z.number(),
  linkedColumnId: maybeText,
  linkedValue: maybeText,
  isActive: z.boolean(),
});
export type FieldMemory = z.infer<typeof fieldMemorySchema>;
