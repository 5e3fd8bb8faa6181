"use client";

// The preview over an attach panel's pages, opened at the clicked one; the
// dialog gives the focus back to the page it was opened from. Pages not yet
// attached are never edited from there: each panel edits its own.

import { useCallback, useState } from "react";
import type { DocumentPreviewDialogProps, PreviewItem } from "@/components/documents/preview";

interface PreviewState {
  files: readonly PreviewItem[];
  index: number;
}

export interface PagePreviewOptions {
  entityType?: string;
  entityId?: string | null;
}

/** `show` opens the preview; `dialog` are the properties of the `DocumentPreviewDialog` the panel renders. */
export function usePagePreview({ entityType, entityId }: PagePreviewOptions = {}) {
  const [previewing, setPreviewing] = useState<PreviewState | null>(null);
  const show = useCallback((files: readonly PreviewItem[], index: number) => setPreviewing({ files, index }), []);
  const dialog: DocumentPreviewDialogProps = {
    files: previewing?.files ?? [],
    initialIndex: previewing?.index ?? 0,
    open: previewing !== null,
    onOpenChange: (next) => !next && setPreviewing(null),
    entityType,
    entityId: entityId ?? undefined,
    disableEdit: true,
  };
  return { show, dialog };
}
