export { FieldHistoryPopover, type FieldHistoryPopoverProps } from "./FieldHistoryPopover";
export { TransactionHistoryDialog, type TransactionHistoryDialogProps } from "./TransactionHistoryDialog";
export { HistoryChange } from "./HistoryChange";
export { clearHistoryCache, invalidateRecordHistory } from "./historyCache";
export * from "./historyRules";
