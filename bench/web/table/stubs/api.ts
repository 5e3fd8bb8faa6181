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
