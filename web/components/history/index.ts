export { FieldHistoryPopover } from "./FieldHistoryPopover";
export { TransactionHistoryDialog } from "./TransactionHistoryDialog";
export { HistoryChange } from "./HistoryChange";
export * from "./historyRules";
