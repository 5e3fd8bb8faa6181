"use client";

// A PDF drawn page under page in a scrolling column, zoomable and draggable.
// Only the pages in or near the view are drawn; pages far out of view give
// their canvases back, so a long document costs no more than a short one.

import { AlertTriangle, Minus, Plus, RotateCcw } from "lucide-react";
import { memo, useEffect, useImperativeHandle, useMemo, useRef, useState, type Ref, type RefObject } from "react";
import { Button } from "@/components/ui/button";
import { cn } from "@/lib/utils";
import { PreviewUnavailable } from "./PreviewUnavailable";
import { usePdfDocument, type ViewerDocument } from "./usePdfDocument";
import { usePdfPan, usePdfZoom } from "./usePdfZoom";
import {
  baseWidth,
  columnHeight,
  isWithin,
  PAGE_GAP,
  pagesNear,
  pageTops,
  pixelRatio,
  renderScale,
  type ZoomAction,
} from "./viewerRules";

export interface ViewerControls {
  zoom(action: ZoomAction): void;
}

export interface PdfViewerProps {
  src: string;
  className?: string;
  /** Lets the preview's keys zoom the viewer. */
  controlsRef?: Ref<ViewerControls | null>;
}

interface PdfPageProps {
  document: ViewerDocument;
  index: number;
  draw: boolean;
  keep: boolean;
  base: number;
  ratio: number;
  height: number;
  onAspect: (index: number, aspect: number) => void;
  onFail: (error: unknown) => void;
}

/** One page: drawn while near the view, its canvas emptied once far from it. */
const PdfPage = memo(function PdfPage({ document, index, draw, keep, base, ratio, height, onAspect, onFail }: PdfPageProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const holderRef = useRef<HTMLDivElement>(null);
  // The scale the canvas holds a drawing at, none while empty.
  const drawnAt = useRef<string | null>(null);
  const want = `${base}:${ratio}`;

  useEffect(() => {
    if (!draw || drawnAt.current === want) return;
    let live = true;
    let cancel: (() => void) | undefined;
    void (async () => {
      const page = await document.getPage(index + 1);
      const size = page.getViewport({ scale: 1 });
      if (!live || !size.width) return;
      onAspect(index, size.width / size.height);
      const viewport = page.getViewport({ scale: renderScale(base, size.width, ratio) });
      const canvas = canvasRef.current;
      const canvasContext = canvas?.getContext("2d");
      if (!canvas || !canvasContext) return;
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      const task = page.render({ canvas, canvasContext, viewport });
      cancel = () => task.cancel?.();
      await task.promise;
      page.cleanup?.();
      if (!live) return;
      drawnAt.current = want;
      holderRef.current?.setAttribute("data-drawn", "true");
    })().catch((error: unknown) => {
      // A render stopped because the page left the view is no failure.
      if (live) onFail(error);
    });
    return () => {
      live = false;
      cancel?.();
    };
  }, [document, index, draw, want, base, ratio, onAspect, onFail]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (keep || !canvas || canvas.width === 0) return;
    // Shrinking the canvas gives its pixels back.
    canvas.width = canvas.height = 0;
    drawnAt.current = null;
    holderRef.current?.removeAttribute("data-drawn");
  }, [keep]);

  return (
    <div ref={holderRef} className="relative w-full bg-white shadow-md" style={{ height }} data-page={index + 1}>
      <canvas ref={canvasRef} width={0} height={0} className="block size-full" />
    </div>
  );
});

/** Scroll position and size of the viewer's scrolling area, read once per frame. */
function useScrollView(areaRef: RefObject<HTMLDivElement | null>) {
  const [view, setView] = useState({ top: 0, height: 0, width: 0 });
  useEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    let frame = 0;
    const read = () => {
      frame = 0;
      setView((old) =>
        old.top === area.scrollTop && old.height === area.clientHeight && old.width === area.clientWidth
          ? old
          : { top: area.scrollTop, height: area.clientHeight, width: area.clientWidth },
      );
    };
    const later = () => (frame ||= requestAnimationFrame(read));
    read();
    area.addEventListener("scroll", later, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(later);
    observer?.observe(area);
    return () => {
      cancelAnimationFrame(frame);
      area.removeEventListener("scroll", later);
      observer?.disconnect();
    };
  }, [areaRef]);
  return view;
}

/** Page shapes: the first page's for every page until a page tells its own. */
function usePageAspects(count: number, firstAspect: number) {
  const [known, setKnown] = useState<ReadonlyMap<number, number>>(new Map());
  const onAspect = useMemo(
    () => (index: number, aspect: number) =>
      setKnown((old) => (Math.abs((old.get(index) ?? firstAspect) - aspect) < 1e-6 ? old : new Map(old).set(index, aspect))),
    [firstAspect],
  );
  const aspects = useMemo(
    () => Array.from({ length: count }, (_, index) => known.get(index) ?? firstAspect),
    [count, known, firstAspect],
  );
  return { aspects, onAspect };
}

function PdfColumn({
  document,
  firstAspect,
  view,
  zoom,
  onFail,
}: {
  document: ViewerDocument;
  firstAspect: number;
  view: { top: number; height: number; width: number };
  zoom: number;
  onFail: (error: unknown) => void;
}) {
  const base = baseWidth(view.width);
  const width = base * zoom;
  const ratio = pixelRatio(typeof window === "undefined" ? 1 : window.devicePixelRatio);
  const { aspects, onAspect } = usePageAspects(document.numPages, firstAspect);
  const heights = useMemo(() => aspects.map((aspect) => width / aspect), [aspects, width]);
  const tops = useMemo(() => pageTops(heights), [heights]);
  // Drawn within one view's height of the view, released beyond three.
  const drawRange = pagesNear(tops, heights, view.top, view.height, view.height);
  const keepRange = pagesNear(tops, heights, view.top, view.height, 3 * view.height);
  return (
    <div
      className="mx-auto flex flex-col py-4"
      style={{ width, gap: PAGE_GAP, minHeight: columnHeight(heights) }}
      data-testid="pdf-column"
    >
      {heights.map((height, index) => (
        <PdfPage
          key={index}
          document={document}
          index={index}
          draw={isWithin(index, drawRange)}
          keep={isWithin(index, keepRange)}
          base={base}
          ratio={ratio}
          height={height}
          onAspect={onAspect}
          onFail={onFail}
        />
      ))}
    </div>
  );
}

function PdfViewer({ src, className, controlsRef }: PdfViewerProps) {
  const areaRef = useRef<HTMLDivElement>(null);
  const { status, opened, fail } = usePdfDocument(src);
  const view = useScrollView(areaRef);
  const { zoom, zoomTo } = usePdfZoom(areaRef, src);
  const pan = usePdfPan(areaRef, zoom > 1);
  useImperativeHandle(controlsRef, () => ({ zoom: zoomTo }), [zoomTo]);

  if (status === "error")
    return (
      <PreviewUnavailable address={src} icon={AlertTriangle} iconClassName="size-10 text-amber-500" className={className} />
    );
  return (
    <div className={cn("relative size-full", className)}>
      <div
        ref={areaRef}
        className={cn("size-full overflow-auto bg-muted/40", zoom > 1 && "cursor-grab active:cursor-grabbing")}
        data-testid="pdf-viewer"
        data-zoom={zoom}
        {...pan}
      >
        {opened && view.width > 0 && (
          <PdfColumn document={opened.document} firstAspect={opened.aspect} view={view} zoom={zoom} onFail={fail} />
        )}
      </div>
      {status === "ready" && (
        <div className="absolute right-5 bottom-3 flex gap-1">
          <Button size="icon" variant="secondary" aria-label="Zoom in" onClick={() => zoomTo("in")}>
            <Plus />
          </Button>
          <Button size="icon" variant="secondary" aria-label="Zoom out" onClick={() => zoomTo("out")}>
            <Minus />
          </Button>
          <Button size="icon" variant="secondary" aria-label="Reset zoom" onClick={() => zoomTo("reset")}>
            <RotateCcw />
          </Button>
        </div>
      )}
      {status === "loading" && (
        <div className="absolute inset-0 flex items-center justify-center text-sm text-muted-foreground">Loading PDF…</div>
      )}
    </div>
  );
}

export default PdfViewer;
