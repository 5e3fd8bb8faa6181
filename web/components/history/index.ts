export { FieldHistoryPopover } from "./FieldHistoryPopover";
export { RecordHistoryScope } from "./RecordHistoryScope";
export { TransactionHistoryDialog } from "./TransactionHistoryDialog";
export { HistoryChange } from "./HistoryChange";
export * from "./historyRules";
