// The read-only preview of one entry, shared by the dashboard, the matching
// dialogs and auto add.

export { EntryPreviewDialog, type EntryPreviewDialogProps, type EntryPreviewMeta } from "./EntryPreviewDialog";
export {
  ENTRY_FIELD_LABELS,
  ENTRY_FIELD_ORDER,
  ENTRY_TITLE_FIELDS,
  HIDDEN_ENTRY_FIELDS,
  STATEMENT_FIELD_ORDER,
  entryFieldLabel,
  entryFieldRows,
  entrySectionTitle,
  entryTitle,
  formatEntryValue,
  type EntryFieldRow,
} from "./entryFields";
