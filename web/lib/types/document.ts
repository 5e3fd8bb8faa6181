// Attached documents and what the server tells about stored files.

import { z } from "zod";
import { maybeText, type WireRecord } from "./wire";

/** One attached document. A plain text in a `documents` list is the path of a "GENERIC" document. */
export const documentRefSchema = z.looseObject({
  path: z.string(),
  type: z.string(),
  mimeType: z.string().optional(),
  entityId: z.string().optional(),
});
export type DocumentRef = z.infer<typeof documentRefSchema>;

export const documentListSchema = z.array(z.union([documentRefSchema, z.string()]));
export type DocumentList = z.infer<typeof documentListSchema>;

/**
 * A stored file as the documents commands list it: `get_recent_documents`
 * gives `id`, `filePath`, `docType`, `entityId`, `originalName`, `mimeType`,
 * `fileSize`; `get_documents_by_paths` gives `path`, `originalName`, `mimeType`.
 */
export interface RecordDocument extends WireRecord {
  id?: string;
  path?: string;
  filePath?: string;
  docType?: string;
  entityId?: string;
  originalName?: string | null;
  mimeType?: string | null;
  fileSize?: number | null;
}

/** One of the documents most recently stored for a record kind, as `get_recent_documents` lists them. */
export const recentDocumentSchema = z.looseObject({
  id: z.string(),
  filePath: z.string(),
  docType: z.string(),
  entityId: z.string(),
  originalName: maybeText,
  mimeType: maybeText,
  fileSize: z.number().nullish(),
});
export type RecentDocument = z.infer<typeof recentDocumentSchema>;

/** What `get_documents_by_paths` tells about one stored file: its name when uploaded and its MIME type. */
export const documentMetaSchema = z.looseObject({
  path: z.string(),
  originalName: maybeText,
  mimeType: maybeText,
});
export type DocumentMeta = z.infer<typeof documentMetaSchema>;
