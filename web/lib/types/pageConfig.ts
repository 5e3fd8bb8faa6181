import { z } from "zod";
import { maybeBoolean } from "./wire";

/** The configuration of one records table. */
export const pageConfigSchema = z.looseObject({
  /** Rows may be saved although required documents are missing. */
  allowSavingWithoutDocs: maybeBoolean,
  /** `restartEveryYear`: anything but false counts as true. */
  slNoConfig: z.looseObject({ restartEveryYear: maybeBoolean }).nullish(),
});
export type PageConfig = z.infer<typeof pageConfigSchema>;
