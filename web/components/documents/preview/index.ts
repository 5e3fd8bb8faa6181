export { DocumentPreviewDialog, type DocumentPreviewDialogProps } from "./DocumentPreviewDialog";
export { DocumentPreviewHost } from "./DocumentPreviewHost";
export { ImageEditDialog, type ImageEditDialogProps } from "./ImageEditDialog";
export type { PreviewItem } from "./previewItems";
