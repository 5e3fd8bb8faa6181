"use client";

import { useState } from "react";
import type { TallyPostPreview } from "@/lib/types/tally";
import {
  OPEN_EDIT_ERROR,
  amountEditable,
  buildOverrides,
  initialFields,
  lineEditError,
  previewLines,
  readLineAmount,
  type LineEdit,
  type PreviewFields,
  type PreviewOverrides,
} from "./voucherPreview";

export type HeadField = "date" | "voucherNumber" | "reference" | "narration";

/**
 * The values edited in one preview: the saved fields, the texts of the
 * editors that are open, and the input error of the last confirm. The dialog
 * mounts it anew for every preview, so nothing carries over.
 */
export function usePreviewEdits(preview: TallyPostPreview) {
  const [fields, setFields] = useState<PreviewFields>(() => initialFields(preview));
  const [drafts, setDrafts] = useState<Partial<Record<HeadField, string>>>({});
  const [lineDrafts, setLineDrafts] = useState<Record<number, LineEdit>>({});
  const [inputError, setInputError] = useState<string | null>(null);
  const lines = previewLines(preview);

  const head = {
    edit: (key: HeadField) => setDrafts((open) => ({ ...open, [key]: fields[key] })),
    draft: (key: HeadField, text: string) => setDrafts((open) => ({ ...open, [key]: text })),
    save: (key: HeadField) => {
      const text = drafts[key];
      if (text !== undefined && text !== fields[key]) setFields((current) => ({ ...current, [key]: text }));
      head.cancel(key);
    },
    cancel: (key: HeadField) =>
      setDrafts((open) => {
        const rest = { ...open };
        delete rest[key];
        return rest;
      }),
  };

  const closeLine = (index: number) =>
    setLineDrafts((open) => {
      const rest = { ...open };
      delete rest[index];
      return rest;
    });

  const line = {
    edit: (index: number) => {
      const current = fields.lines[index];
      if (current) setLineDrafts((open) => ({ ...open, [index]: { ...current } }));
    },
    draft: (index: number, edit: LineEdit) => setLineDrafts((open) => ({ ...open, [index]: edit })),
    save: (index: number) => {
      const edit = lineDrafts[index];
      if (!edit || !lines[index] || lineEditError(lines[index], edit) !== null) return;
      const typed = readLineAmount(edit.amount);
      setFields((current) => {
        const amount =
          amountEditable(lines[index]) && typed !== null ? String(typed) : (current.lines[index]?.amount ?? edit.amount);
        return { ...current, lines: { ...current.lines, [index]: { ledger: edit.ledger.trim(), amount } } };
      });
      closeLine(index);
    },
    cancel: closeLine,
  };

  /** The overrides to post, or undefined (with the input error shown) when the confirm must stop. */
  const confirm = (): { overrides: PreviewOverrides | undefined } | undefined => {
    if (!preview.localOnly && (Object.keys(drafts).length > 0 || Object.keys(lineDrafts).length > 0)) {
      setInputError(OPEN_EDIT_ERROR);
      return undefined;
    }
    const outcome = buildOverrides(preview, fields);
    if (!outcome.ok) {
      setInputError(outcome.error);
      return undefined;
    }
    setInputError(null);
    return { overrides: outcome.overrides };
  };

  return { fields, drafts, lineDrafts, inputError, head, line, confirm };
}

export type PreviewEdits = ReturnType<typeof usePreviewEdits>;
