"use client";

import { useEffect, useRef, useState } from "react";
import { getCachedPdfThumbnail, renderPdfThumbnail } from "@/lib/documents/pdfThumbnails";

/** How far outside the visible area a thumbnail starts drawing. */
const NEAR_VISIBLE_MARGIN = "200px";

export interface PdfThumbnailProps {
  /** Address of the PDF. */
  src: string;
  /** Width the picture is shown at; it is drawn at twice that. */
  targetWidth?: number;
  className?: string;
  imgClassName?: string;
  /** Called when no picture can be made. */
  onError?: () => void;
}

interface ThumbnailState {
  src: string;
  picture: string | null;
  /** The placeholder came near the visible area (or a picture was there from the start). */
  near: boolean;
}

function startState(src: string): ThumbnailState {
  const picture = getCachedPdfThumbnail(src) ?? null;
  // Without intersection observation every thumbnail counts as near.
  return { src, picture, near: picture !== null || typeof IntersectionObserver === "undefined" };
}

/** Watches the placeholder until it comes within the margin of the visible area. */
function useNearVisible(element: React.RefObject<HTMLElement | null>, watch: boolean, onNear: () => void) {
  const onNearRef = useRef(onNear);
  useEffect(() => {
    onNearRef.current = onNear;
  });
  useEffect(() => {
    const target = element.current;
    if (!watch || !target) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((entry) => entry.isIntersecting)) return;
        observer.disconnect();
        onNearRef.current();
      },
      { rootMargin: NEAR_VISIBLE_MARGIN },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [element, watch]);
}

/** The first page of a PDF as a picture, drawn only once it comes near the visible area. */
export function PdfThumbnail({ src, targetWidth = 128, className, imgClassName, onError }: PdfThumbnailProps) {
  const [state, setState] = useState(() => startState(src));
  const placeholder = useRef<HTMLDivElement>(null);
  const onErrorRef = useRef(onError);
  useEffect(() => {
    onErrorRef.current = onError;
  });

  // A new address starts over from its cached picture.
  const current = state.src === src ? state : startState(src);
  if (current !== state) setState(current);

  useNearVisible(placeholder, !current.picture && !current.near, () =>
    setState((s) => (s.src === src ? { ...s, near: true } : s)),
  );

  const { near, picture } = current;
  useEffect(() => {
    if (!near || picture) return;
    let live = true;
    void renderPdfThumbnail(src, targetWidth).then((drawn) => {
      if (!live) return;
      if (drawn) setState((s) => (s.src === src ? { ...s, picture: drawn } : s));
      else onErrorRef.current?.();
    });
    return () => {
      live = false;
    };
  }, [src, targetWidth, near, picture]);

  if (picture) {
    // eslint-disable-next-line @next/next/no-img-element -- a data address made here
    return <img src={picture} alt="" aria-hidden="true" draggable={false} className={imgClassName ?? className} />;
  }
  return <div ref={placeholder} className={className} aria-hidden="true" data-pdf-thumbnail="pending" />;
}
