// The query cache of server reads: keys, the page's client and its ties to
// the window's changes and the session, and the reads kept in it.

export { serverKey, commandOf, paramsOf } from "./keys";
export { createQueryClient, connectQueryClient } from "./client";
export { readAgainFolded } from "./foldedRead";
export { staleReadsAfter } from "./changes";
export {
  serverQuery,
  currentUserQuery,
  useCurrentUser,
  tallyLedgersQuery,
  usersQuery,
  fieldMemoriesQuery,
  tallySyncStatusQuery,
  tallySettingsQuery,
  fieldMemoryQuery,
} from "./reads";
export { mergeYearRecordChange, READ_AGAIN, useYearRecords, type YearRecordKind } from "./yearRecords";
export {
  actionItemsQuery,
  activityListQuery,
  activityPageQuery,
  appConfigQuery,
  appSettingQuery,
  backupSettingsQuery,
  pageConfigQuery,
  reminderConfigsQuery,
  reminderLogsQuery,
  requiredFieldsSettingQuery,
  tablePreferencesQuery,
  type ActivityList,
} from "./shellReads";
export {
  autoAddPreviewQuery,
  reconciliationPreviewQuery,
  readPreviewAgain,
  removeStatementFile,
  statementImportsQuery,
  statementLinesQuery,
  tallyMatchQuery,
} from "./reconciliationReads";
export { sendReadsAtOpening, yearRecordsQuery } from "./yearRecords";
export { useReadAtOpening, useReadsAtOpening } from "./readAtOpening";
export {
  deletePermissionQuery,
  documentConfigsQuery,
  documentMetaQuery,
  invalidateDocumentMeta,
  recentDocumentsQuery,
  recordHistoryQuery,
  type DocumentMetaValue,
} from "./documentReads";
