export { DocumentsDiff } from "./DocumentsDiff";
export { FileThumbnail } from "./FileThumbnail";
export { PagePreviewTile } from "./PagePreviewTile";
