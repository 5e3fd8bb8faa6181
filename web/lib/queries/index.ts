// The query cache of server reads: keys, the page's client and its ties to
// the window's changes and the session, and the reads kept in it.

export { serverKey, commandOf, paramsOf, type ServerKey } from "./keys";
export { createQueryClient, connectQueryClient } from "./client";
export { applyDataChange, staleReadsAfter, READS_CHANGED_BY_KIND, READS_CHANGED_BY_KEY } from "./changes";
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
