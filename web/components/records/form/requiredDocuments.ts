// The documents a record must carry before a row form saves it: the page's
// document configurations name the required types (some only for certain
// payment types), and the page configuration may allow saving without them.

import { getMissingRequiredDocuments } from "@/lib/documents/documentFileUtils";
import type { DocumentConfig, PageConfig } from "@/lib/types";

export const MISSING_DOCUMENTS_PREFIX = "Missing required documents: ";

/** The refusal naming the missing types, each with its first underscore shown as a space. */
export function missingDocumentsMessage(missingTypes: readonly string[]): string {
  return MISSING_DOCUMENTS_PREFIX + missingTypes.map((type) => type.replace("_", " ")).join(", ");
}

export interface RequiredDocumentsInput {
  documentConfigs: readonly DocumentConfig[] | undefined;
  pageConfig: PageConfig | null | undefined;
  /** The form's documents value. */
  documents: unknown;
  paymentType: unknown;
}

/** The message that refuses the save, or null when the save may go on. */
export function requiredDocumentsRefusal({
  documentConfigs,
  pageConfig,
  documents,
  paymentType,
}: RequiredDocumentsInput): string | null {
  if (pageConfig?.allowSavingWithoutDocs === true) return null;
  const type = typeof paymentType === "string" ? paymentType : null;
  const missing = getMissingRequiredDocuments(documentConfigs ?? [], documents, type);
  return missing.length === 0 ? null : missingDocumentsMessage(missing.map((config) => config.documentType));
}
