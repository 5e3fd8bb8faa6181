"use client";

// The one preview of the signed-in frame: every documents cell, form and
// dashboard view opens it through `openDocumentPreview`. Opened on a record's
// documents, it follows the record as it changes elsewhere.

import { useEffect, useState } from "react";
import { registerDocumentPreviewHost, type DocumentPreviewRequest } from "../documentPreview";
import { DocumentPreviewDialog } from "./DocumentPreviewDialog";

export function DocumentPreviewHost() {
  const [request, setRequest] = useState<DocumentPreviewRequest | null>(null);
  const [open, setOpen] = useState(false);
  useEffect(
    () =>
      registerDocumentPreviewHost((next) => {
        setRequest(next);
        setOpen(true);
      }),
    [],
  );
  return (
    <DocumentPreviewDialog
      files={request?.documents ?? []}
      initialIndex={request?.index ?? 0}
      open={open && request !== null}
      onOpenChange={setOpen}
      entityType={request?.entityType || undefined}
      entityId={request?.entityId || undefined}
      followRecord
    />
  );
}
