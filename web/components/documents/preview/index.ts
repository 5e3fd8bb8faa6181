export { ImageEditDialog, type ImageEditDialogProps } from "./ImageEditDialog";
