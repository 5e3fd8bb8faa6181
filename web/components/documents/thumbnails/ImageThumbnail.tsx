"use client";

import { getCachedImageThumbnail, renderImageThumbnail } from "@/lib/documents/imageThumbnails";
import { LazyThumbnail, type ThumbnailMaker } from "./LazyThumbnail";

export interface ImageThumbnailProps {
  /** Address of the picture. */
  src: string;
  /** Pixels of the picture's shorter side once decoded (two or more times what it is drawn at); a smaller picture stays as it is. */
  targetWidth: number;
  className?: string;
  /** Text alternative; without one the picture is hidden from assistive technology. */
  alt?: string;
  /** Called when the picture cannot be shown. */
  onError?: () => void;
}

const SHRUNK_IMAGES: ThumbnailMaker = {
  cached: (src, width) => getCachedImageThumbnail(src, width),
  render: (src, width) => renderImageThumbnail(src, width),
};

/**
 * A picture as a thumbnail, decoded away from the page's script thread at the
 * size it is drawn at, and only once it comes near the visible area.
 */
export function ImageThumbnail({ src, targetWidth, className, alt, onError }: ImageThumbnailProps) {
  return (
    <LazyThumbnail
      maker={SHRUNK_IMAGES}
      src={src}
      targetWidth={targetWidth}
      className={className}
      alt={alt}
      pendingMark="image-thumbnail"
      onError={onError}
      onImageError={onError}
    />
  );
}
