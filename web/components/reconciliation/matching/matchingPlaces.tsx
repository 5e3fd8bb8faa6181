// The matching dialogs and auto add, where the page and the statement lines
// table find them.

export { ManualMatchDialog, type ManualMatchDialogProps } from "./ManualMatchDialog";
export { MatchComparison, type MatchComparisonProps } from "./MatchComparison";
export { MatchDetailDialog, type MatchDetailDialogProps } from "./MatchDetailDialog";
export { ReconciliationPreviewDialog, type ReconciliationPreviewDialogProps } from "./ReconciliationPreviewDialog";
export { AutoAddDialog, type AutoAddDialogProps } from "./autoAddPlace";
