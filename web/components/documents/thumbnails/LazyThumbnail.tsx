"use client";

// A picture made for a thumbnail (the first page of a PDF, a shrunk image)
// only once its place comes near the visible area, kept by its maker for the
// page load.

import { useEffect, useRef, useState } from "react";

/** How far outside the visible area a thumbnail starts drawing. */
const NEAR_VISIBLE_MARGIN = "200px";

/** Makes the pictures of one kind of file. */
export interface ThumbnailMaker {
  /** The picture already made for an address at a width, if any. */
  cached(src: string, width: number): string | undefined;
  /** Makes the picture; null when none can be made. */
  render(src: string, width: number): Promise<string | null>;
}

export interface LazyThumbnailProps {
  maker: ThumbnailMaker;
  /** Address of the file. */
  src: string;
  targetWidth: number;
  className?: string;
  imgClassName?: string;
  /** Text alternative of the picture; without one it is hidden from assistive technology. */
  alt?: string;
  /** Marks the placeholder while no picture is there (`data-<mark>="pending"`). */
  pendingMark: string;
  /** Called when no picture can be made. */
  onError?: () => void;
  /** Called when the picture made cannot be shown. */
  onImageError?: () => void;
}

interface ThumbnailState {
  src: string;
  picture: string | null;
  /** The placeholder came near the visible area (or a picture was there from the start). */
  near: boolean;
}

function startState(maker: ThumbnailMaker, src: string, width: number): ThumbnailState {
  const picture = maker.cached(src, width) ?? null;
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

export function LazyThumbnail({
  maker,
  src,
  targetWidth,
  className,
  imgClassName,
  alt,
  pendingMark,
  onError,
  onImageError,
}: LazyThumbnailProps) {
  const [state, setState] = useState(() => startState(maker, src, targetWidth));
  const placeholder = useRef<HTMLDivElement>(null);
  const onErrorRef = useRef(onError);
  useEffect(() => {
    onErrorRef.current = onError;
  });

  // A new address starts over from its cached picture.
  const current = state.src === src ? state : startState(maker, src, targetWidth);
  if (current !== state) setState(current);

  useNearVisible(placeholder, !current.picture && !current.near, () =>
    setState((s) => (s.src === src ? { ...s, near: true } : s)),
  );

  const { near, picture } = current;
  useEffect(() => {
    if (!near || picture) return;
    let live = true;
    void maker.render(src, targetWidth).then((drawn) => {
      if (!live) return;
      if (drawn) setState((s) => (s.src === src ? { ...s, picture: drawn } : s));
      else onErrorRef.current?.();
    });
    return () => {
      live = false;
    };
  }, [maker, src, targetWidth, near, picture]);

  if (picture) {
    return (
      // eslint-disable-next-line @next/next/no-img-element -- a picture made here, or a file shown as it is
      <img
        src={picture}
        alt={alt ?? ""}
        aria-hidden={alt === undefined ? "true" : undefined}
        draggable={false}
        decoding="async"
        className={imgClassName ?? className}
        onError={onImageError}
      />
    );
  }
  return <div ref={placeholder} className={className} aria-hidden="true" {...{ [`data-${pendingMark}`]: "pending" }} />;
}
