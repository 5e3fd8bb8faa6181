export { DiffThumbnail, DocumentsDiff, type DocumentsDiffProps } from "./DocumentsDiff";
export { FileThumbnail, type FileThumbnailProps, type FileThumbnailSize } from "./FileThumbnail";
export { ImageThumbnail, type ImageThumbnailProps } from "./ImageThumbnail";
export { PagePreviewTile, type PagePreviewTileProps } from "./PagePreviewTile";
export { PdfThumbnail, type PdfThumbnailProps } from "./PdfThumbnail";
export { useFileAddress } from "./useFileAddress";
