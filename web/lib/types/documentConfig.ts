import { z } from "zod";
import { maybeBoolean, maybeText } from "./wire";

/** The documents one entity type asks for: one configuration per document type. */
export const documentConfigSchema = z.looseObject({
  /** Entity type ("BANK_PAYMENT", ...). */
  mainType: z.string(),
  /** One of `DOCUMENT_TYPES` of that entity type. */
  documentType: z.string(),
  /** File naming template with tokens in braces; may be empty. */
  namingFormat: maybeText,
  /** The document must be attached. */
  isRequired: maybeBoolean,
  /** Payment types the requirement applies to, comma-separated; null or empty means all. */
  requiredFor: maybeText,
});
export type DocumentConfig = z.infer<typeof documentConfigSchema>;
