// Attaching documents to a bank record from this computer.

export { AttachDocumentsDialog } from "./AttachDocumentsDialog";
export type { AttachDocumentsDialogProps, AttachedDocument } from "./types";
