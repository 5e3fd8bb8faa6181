// The command layer as the table benchmark sees it: no server, an
// administrator's delete right arriving after a server's round trip, and
// nothing logged.

const quiet = () => undefined;

export const logger = { info: quiet, warn: quiet, error: quiet, debug: quiet };
export const saveTablePreferences = async () => null;
export const canUserDeleteRecord = () => new Promise<boolean>((resolve) => setTimeout(() => resolve(true), 30));
export const getFieldMemory = async () => [];
export const recordFieldMemory = async () => null;
export const listTallyLedgers = async () => [];
export const getUserShortcuts = async () => [];
export const saveUserShortcuts = async () => null;
export const formatError = (error: unknown) => (error instanceof Error ? error.message : String(error));
// Documents: the cells draw their thumbnails; nothing is attached or uploaded while the table is measured.
export const getDocumentConfigs = async () => [];
export const getFileUrl = async (path: string) => `http://127.0.0.1:9/attachments/${path}`;
export const readFileBytes = async () => new Uint8Array();
export const uploadFile = async () => "";
export const attachDocumentToRecord = async () => null;
export const deleteAttachment = async () => null;
// Histories: no record has any, so no cell offers its change history.
export const getAuditLogs = async () => [];
export const undoAction = async () => null;
export const redoAction = async () => null;
// The rest of what the records framework's pieces import: page settings, serial numbers and posting,
// none of which the measured table uses.
export const getAppSetting = async () => null;
export const getRequiredFields = async () => ({});
export const saveRequiredFields = async () => null;
export const getPageConfig = async () => null;
export const savePageConfig = async () => null;
export const saveDocumentConfig = async () => null;
export const getCurrentUser = async () => null;
export const getNextSlNo = async () => 1;
export const checkFieldUniqueness = async () => true;
export const getTallySettings = async () => null;
export const getTallyPost = async () => [];
export const tallyPost = async () => null;
export const tallyPreviewPost = async () => null;
export const tallyRevertReconciliation = async () => null;
// Recent documents and uploads from a phone: offered by the documents column's dialogs, never opened here.
export const getRecentDocuments = async () => [];
export const createMobileUploadSession = async () => null;
export const cancelMobileUploadSession = async () => null;
export const completeMobileUpload = async () => null;
export const deleteMobileUploadFile = async () => null;
export const getMobileUploadFiles = async () => [];
