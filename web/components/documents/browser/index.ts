// The documents browser: the recent documents of a record kind, to look
// through or to pick one to attach again.

export { DocumentsBrowserButton, type DocumentsBrowserButtonProps } from "./DocumentsBrowserButton";
export { DocumentsBrowserDialog, type DocumentsBrowserDialogProps } from "./DocumentsBrowserDialog";
export { DocumentCard, type DocumentCardProps } from "./DocumentCard";
