// The matching dialogs, where the statement lines table finds them.

export { ManualMatchDialog } from "./ManualMatchDialog";
export { MatchDetailDialog } from "./MatchDetailDialog";
export { ReconciliationPreviewDialog } from "./ReconciliationPreviewDialog";
