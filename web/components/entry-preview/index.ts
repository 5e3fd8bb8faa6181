// The read-only preview of one entry, shared by the dashboard, the matching
// dialogs and auto add.

export { EntryPreviewDialog, type EntryPreviewMeta } from "./EntryPreviewDialog";
