// The place where a click on a document's thumbnail opens the preview of the
// record's documents at that document. The preview host, mounted once in the
// signed-in frame, registers itself here; before it is mounted a click does
// nothing.

import type { DocumentRef } from "@/lib/types";

export interface DocumentPreviewRequest {
  documents: readonly DocumentRef[];
  index: number;
  /** The record's entity type; empty when the documents cannot be edited here. */
  entityType: string;
  entityId: string | undefined;
}

type PreviewOpener = (request: DocumentPreviewRequest) => void;

let host: PreviewOpener | null = null;

/** Makes `opener` the one that shows previews; the returned function removes it again. */
export function registerDocumentPreviewHost(opener: PreviewOpener): () => void {
  host = opener;
  return () => {
    if (host === opener) host = null;
  };
}

export const openDocumentPreview: PreviewOpener = (request) => host?.(request);
