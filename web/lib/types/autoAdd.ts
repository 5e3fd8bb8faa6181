// Auto add: the statement lines the server proposes to turn into entries,
// those it keeps out, those already matched, and the reply of the add.

import { z } from "zod";
import { maybeDate, maybeNumber, maybeText, maybeTextOrNumber } from "./wire";

const idText = z.union([z.string(), z.number()]).transform(String);
const optionalText = maybeText.transform((text) => text ?? null);

/** One line that could become an entry; `bucket` says what the server would create. */
export const autoAddCandidateSchema = z.looseObject({
  statementId: idText,
  bucket: z.string(),
  amount: maybeNumber.transform((amount) => amount ?? 0),
  valueDate: maybeDate.transform((date) => date ?? null),
  description: optionalText,
  chequeNo: maybeTextOrNumber.transform((cheque) => (cheque === null || cheque === undefined ? null : String(cheque))),
  bank: optionalText,
  paymentType: optionalText,
  favouredTo: optionalText,
  ref: optionalText,
  bankRef: optionalText,
  matchHint: optionalText,
  reason: optionalText,
  addable: z
    .boolean()
    .nullish()
    .transform((addable) => addable ?? false),
});
export type AutoAddCandidate = z.output<typeof autoAddCandidateSchema>;

/** A line already matched in the reconciliation, listed apart and never added. */
export const autoAddSkippedLineSchema = z.looseObject({
  statementId: idText,
  valueDate: maybeDate.transform((date) => date ?? null),
  chequeNo: maybeTextOrNumber.transform((cheque) => (cheque === null || cheque === undefined ? null : String(cheque))),
  description: optionalText,
  favouredTo: optionalText,
  amount: maybeNumber.transform((amount) => amount ?? 0),
  linkEntityType: optionalText,
  linkEntityId: idText.nullish().transform((id) => id ?? null),
  linkMatchType: optionalText,
  linkEntrySlNo: maybeTextOrNumber.transform((slNo) => (slNo === null || slNo === undefined ? null : String(slNo))),
});
export type AutoAddSkippedLine = z.output<typeof autoAddSkippedLineSchema>;

const listOf = <S extends z.ZodType>(schema: S) =>
  z
    .array(schema)
    .nullish()
    .transform((list) => list ?? []);

/** The reply of `preview_auto_add`; a missing list reads as empty. */
export const autoAddPreviewSchema = z.looseObject({
  add: listOf(autoAddCandidateSchema),
  ignored: listOf(autoAddCandidateSchema),
  skipped: listOf(autoAddSkippedLineSchema),
});
export type AutoAddPreview = z.output<typeof autoAddPreviewSchema>;

/** One line sent to `confirm_auto_add`, with the party and reference as the user left them. */
export interface AutoAddItem {
  statementId: string;
  bucket: string;
  favouredTo: string | null;
  ref: string | null;
  bankRef: string | null;
}

/** The reply of `confirm_auto_add`: the entries made and the lines whose entry already existed. */
export const autoAddResultSchema = z.looseObject({
  added: z
    .array(z.unknown())
    .nullish()
    .transform((list) => list ?? []),
  matched: maybeNumber.transform((count) => count ?? 0),
});
export type AutoAddResult = z.output<typeof autoAddResultSchema>;
