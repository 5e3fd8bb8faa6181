// Attaching documents to a bank record from this computer.

export { AttachDocumentsDialog } from "./AttachDocumentsDialog";
export { DesktopAttachPanel } from "./DesktopAttachPanel";
export { DesktopPageTile } from "./DesktopPageTile";
export { DocumentPagesDialog, type DocumentPagesDialogProps } from "./DocumentPagesDialog";
export type {
  AttachDocumentsDialogProps,
  AttachedDocument,
  AttachmentPage,
  DesktopAttachPanelProps,
  DesktopPanelHandle,
  FinalizeEntry,
  FinalizeResult,
  MobilePanelHandle,
  PreviewPage,
} from "./types";
