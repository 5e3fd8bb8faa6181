// The statement dialogs of the reconciliation page: importing a statement
// file, and the list of imported files with their deletion.

export { StatementImportDialog } from "./StatementImportDialog";
export { StatementImportsDialog } from "./StatementImportsDialog";
