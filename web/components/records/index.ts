// The records table framework: a records page is a configuration of
// `DataTable` (its columns, its rules and its row form).
//
//   table/    the table itself, its engine set-up and the hooks it is built of
//   toolbar/  above the table: search, selection bar, and the search's rules
//   header/   the column header: sorting, type menu, value filter, drag order
//   cells/    cells the pages share (text, dates, narration, flags, selects)
//   form/     the inline row form and its save, leave and cancel rules
//   editing/  input aids of the form's fields (dates, remembered values)
//   rules/    pure record rules: dates, amounts, narrations, validation, alerts
//   page/     what a records page does around its table (loading, deleting)
//   tally/    the ledger picker of the posting fields

export { DataTable, PREFERENCE_SAVE_DELAY_MS } from "./table/DataTable";
export { DataTableRow } from "./table/DataTableRow";
export { renderTableCell, RECONCILE_WITHOUT_REALIZED_DATE } from "./table/renderTableCell";
export { EmptyState } from "./table/EmptyState";
export { TablePagination } from "./table/TablePagination";
export { BulkDelete } from "./table/BulkDelete";
export { useAutoPageSize } from "./table/useAutoPageSize";
export { useDeletePermission } from "./table/useDeletePermission";
export { requestRecordFocus, getPendingRecordFocus, clearPendingRecordFocus } from "./table/recordFocus";
export { normalizeColumnOrder, SPECIAL_COLUMNS } from "./table/columnLayout";
export type {
  DataTableProps,
  RecordColumn,
  RowFormColumn,
  RowFormProps,
  SortFnName,
  TablePreferenceState,
  TableRecord,
} from "./table/types";

export { columnValuesFilterFn, makeColumnFilter, type ColumnValuesFilter } from "./header/columnValuesFilter";
export { makeGlobalFilterFn } from "./toolbar/globalFilter";
export { ColumnFilterPopover } from "./header/ColumnFilterPopover";
export { DraggableColumnHeader } from "./header/DraggableColumnHeader";
export { SelectionActionBar } from "./toolbar/SelectionActionBar";
export { TableSearchInput } from "./toolbar/TableSearchInput";
export { useSearchHighlight } from "./toolbar/useSearchHighlight";

export { plainTextCell, shortDateCell } from "./cells/textCells";
export { NarrationCell } from "./cells/NarrationCell";
export { FlagCheckboxCell } from "./cells/FlagCheckboxCell";
export { InlineSelectCell } from "./cells/InlineSelectCell";

export {
  addRequiredFieldIssues,
  makeDateValidator,
  makeWorkingYearValidator,
  missingRequiredFields,
  type FieldIssue,
  type IssueSink,
} from "./rules/recordValidation";
export {
  NARRATION_PLACEHOLDER,
  buildDepositNarration,
  buildPaymentNarration,
  buildReceiptNarration,
  isReceiptNarrationReady,
} from "./rules/narrationBuilders";
export { DateInput, type DateInputChange } from "./editing/DateInput";
export { useRowAlerts, computeRowAlerts, type RowAlert } from "./rules/rowAlerts";
export { readRecordDate, formatRecordDate } from "./rules/recordDates";

export { FieldMemoryInput } from "./editing/FieldMemoryInput";
export { FieldErrorTooltip } from "./editing/FieldErrorTooltip";
export { useFormFieldNavigation } from "./editing/useFormFieldNavigation";
export { selectOnFocus, isRealBlur, isWindowInactive } from "./editing/inputFocusUtils";
export { CopyNarrationButton } from "./editing/CopyNarrationButton";

export { loadTallyLedgers, filterLedgers, type TallyLedger } from "./tally/tallyLedgers";
export { useTallyLedgers } from "./tally/useTallyLedgers";
export { TallyLedgerPicker } from "./tally/TallyLedgerPicker";
