"use client";

// A picture fitted to the area, zoomed (1 to 10) and panned by a ready-made
// zoom-and-pan container; buttons at the lower right zoom in, out and reset.
// A picture that cannot be loaded (missing, damaged) says so instead.

import { ImageOff, Minus, Plus, RotateCcw } from "lucide-react";
import { useImperativeHandle, useRef, useState, type Ref } from "react";
import { TransformComponent, TransformWrapper, type ReactZoomPanPinchContentRef } from "react-zoom-pan-pinch";
import { Button } from "@/components/ui/button";
import type { ViewerControls } from "./PdfViewer";
import { PreviewUnavailable } from "./PreviewUnavailable";

export interface ImageZoomViewerProps {
  src: string;
  alt: string;
  /** Lets the preview's keys zoom the picture. */
  controlsRef?: Ref<ViewerControls | null>;
}

function ImageZoomViewer({ src, alt, controlsRef }: ImageZoomViewerProps) {
  const zoomRef = useRef<ReactZoomPanPinchContentRef>(null);
  const [scale, setScale] = useState(1);
  // The address that failed to load; a new address is tried afresh.
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  useImperativeHandle(
    controlsRef,
    () => ({
      zoom: (action) => {
        const controls = zoomRef.current;
        if (action === "in") void controls?.zoomIn();
        else if (action === "out") void controls?.zoomOut();
        else void controls?.resetTransform();
      },
    }),
    [],
  );
  if (failedSrc === src) return <PreviewUnavailable address={src} icon={ImageOff} />;
  return (
    <div className="relative size-full" data-testid="image-viewer" data-scale={scale}>
      <TransformWrapper
        ref={zoomRef}
        minScale={1}
        maxScale={10}
        initialScale={1}
        wheel={{ step: 0.02 }}
        doubleClick={{ mode: "toggle" }}
        velocityAnimation={{ disabled: true }}
        panning={{ velocityDisabled: true }}
        onTransform={(_, state) => setScale(Math.round(state.scale * 100) / 100)}
      >
        <TransformComponent wrapperClass="!size-full" contentClass="!size-full">
          {/* eslint-disable-next-line @next/next/no-img-element -- stored files are shown as they are */}
          <img src={src} alt={alt} draggable={false} className="size-full object-contain" onError={() => setFailedSrc(src)} />
        </TransformComponent>
      </TransformWrapper>
      <div className="absolute right-3 bottom-3 flex gap-1">
        <Button size="icon" variant="secondary" aria-label="Zoom in" onClick={() => void zoomRef.current?.zoomIn()}>
          <Plus />
        </Button>
        <Button size="icon" variant="secondary" aria-label="Zoom out" onClick={() => void zoomRef.current?.zoomOut()}>
          <Minus />
        </Button>
        <Button size="icon" variant="secondary" aria-label="Reset zoom" onClick={() => void zoomRef.current?.resetTransform()}>
          <RotateCcw />
        </Button>
      </div>
    </div>
  );
}

export default ImageZoomViewer;
