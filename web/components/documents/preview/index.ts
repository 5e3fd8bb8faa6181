export { DocumentPreviewDialog, type DocumentPreviewDialogProps } from "./DocumentPreviewDialog";
export { DocumentPreviewHost } from "./DocumentPreviewHost";
export { ImageEditDialog } from "./ImageEditDialog";
export type { PreviewItem } from "./previewItems";
