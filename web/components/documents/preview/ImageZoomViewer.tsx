"use client";

// A picture fitted to the area, zoomed (1 to 10) and panned by a ready-made
// zoom-and-pan container; buttons at the lower right zoom in, out and reset.

import { Minus, Plus, RotateCcw } from "lucide-react";
import { useImperativeHandle, useRef, useState, type Ref } from "react";
import { TransformComponent, TransformWrapper, type ReactZoomPanPinchContentRef } from "react-zoom-pan-pinch";
import { Button } from "@/components/ui/button";
import type { ViewerControls } from "./PdfViewer";

export interface ImageZoomViewerProps {
  src: string;
  alt: string;
  /** Lets the preview's keys zoom the picture. */
  controlsRef?: Ref<ViewerControls | null>;
}

export function ImageZoomViewer({ src, alt, controlsRef }: ImageZoomViewerProps) {
  const zoomRef = useRef<ReactZoomPanPinchContentRef>(null);
  const [scale, setScale] = useState(1);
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
          <img src={src} alt={alt} draggable={false} className="size-full object-contain" />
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
