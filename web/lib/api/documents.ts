// Documents and phone uploads.

import { z } from "zod";
import { documentMetaSchema, recentDocumentSchema, type RecordDocument } from "../types/document";
import { documentConfigSchema } from "../types/documentConfig";
import type { MobileUploadFile, MobileUploadSession } from "../types/mobileUpload";
import type { WireRecord } from "../types/wire";
import { sendChecked, sendWsCommand, type Params } from "./core";

export const attachDocumentToRecord = (
  entityType: string,
  id: string,
  filePath: string,
  documentType: string,
  batchId?: string | null,
) => sendWsCommand<unknown>("attach_document_to_record", { entityType, id, filePath, documentType, batchId });
export const deleteAttachment = (entityType: string, id: string, filePath: string, batchId?: string | null) =>
  sendWsCommand<unknown>("delete_attachment", { entityType, id, filePath, batchId });
export const replaceDocument = (
  entityType: string,
  id: string,
  oldFilePath: string,
  newFilePath: string,
  documentType: string,
  batchId?: string | null,
) => sendWsCommand<unknown>("replace_document", { entityType, id, oldFilePath, newFilePath, documentType, batchId });

export const getRecordDocuments = (entityType: string, entityId: string) =>
  sendWsCommand<RecordDocument[]>("get_record_documents", { entityType, entityId });
/** The documents most recently stored for a record kind, in the server's order. */
export const getRecentDocuments = (entityType: string, limit = 50) =>
  sendChecked("get_recent_documents", z.array(recentDocumentSchema), { entityType, limit });
/** Name and MIME type of stored files; a path the server does not know is left out of the reply. */
export const getDocumentsByPaths = (paths: string[]) =>
  sendChecked("get_documents_by_paths", z.array(documentMetaSchema), { paths });
export const getSuggestedDocuments = (partyKey: string, docType: string, limit = 5) =>
  sendWsCommand<RecordDocument[]>("get_suggested_documents", { partyKey, docType, limit });

export const getDocumentConfigs = (mainType: string) =>
  sendChecked("get_document_configs", z.array(documentConfigSchema), { mainType });
export const saveDocumentConfig = (mainType: string, documentType: string, request: Params) =>
  sendWsCommand<unknown>("save_document_config", { mainType, documentType, request });

export const createMobileUploadSession = (mainType: string, subType: string, recordId?: string | null) =>
  sendWsCommand<MobileUploadSession>("create_mobile_upload_session", { mainType, subType, recordId });
export const getMobileUploadSession = (sessionId: string) =>
  sendWsCommand<MobileUploadSession>("get_mobile_upload_session", { sessionId });
export const getMobileUploadFiles = (sessionId: string) =>
  sendWsCommand<MobileUploadFile[]>("get_mobile_upload_files", { sessionId });
export const deleteMobileUploadFile = (fileId: string) => sendWsCommand<unknown>("delete_mobile_upload_file", { fileId });
export const cancelMobileUploadSession = (sessionId: string) =>
  sendWsCommand<unknown>("cancel_mobile_upload_session", { sessionId });

/** `fileNames` travels only when it is a non-empty list. */
export const completeMobileUpload = (sessionId: string, fileNames?: string[] | null) =>
  sendWsCommand<WireRecord>(
    "complete_mobile_upload",
    Array.isArray(fileNames) && fileNames.length > 0 ? { sessionId, fileNames } : { sessionId },
  );
