// The place where a click on a document's thumbnail opens the preview of the
// record's documents at that document. The preview dialog is not built yet:
// until it is, the place is empty and a thumbnail's click does nothing.

import type { DocumentRef } from "@/lib/types";

export interface DocumentPreviewRequest {
  documents: readonly DocumentRef[];
  index: number;
  entityType: string;
  entityId: string | undefined;
}

export const openDocumentPreview: ((request: DocumentPreviewRequest) => void) | null = null;
