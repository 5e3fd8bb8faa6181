"use client";

// Files dragged from other programs onto the window: the panel follows the
// pointer over its tiles and takes the files dropped on one. Dropped files are
// read through the native side, one drop at a time; a file over the page limit
// is refused before it is read.

import { useEffect, useRef, useState, type RefObject } from "react";
import { toast } from "sonner";
import { formatError, logger, readFileBytes } from "@/lib/api";
import { MAX_DOCUMENT_PAGE_BYTES, typedByContent } from "@/lib/documents/documentFileUtils";
import { onDragDropEvent, stillReadingMessage, type DragDropEvent } from "@/lib/native";
import { droppedFileName, mimeTypeForName, tileAtPoint, toRectSpace, type Point, type TileRect } from "./dropFiles";

/** The attribute that names a tile's document type, on the element the pointer is compared with. */
export const TILE_TYPE_ATTRIBUTE = "data-document-tile";

export interface WindowDropOptions {
  /** The panel is open and its tab is shown: only then are drags followed. */
  enabled: boolean;
  /** The element holding the tiles. */
  container: RefObject<HTMLElement | null>;
  /** Adds the read files to the type's tile; answers how many it took. */
  onFiles: (type: string, files: File[]) => number;
}

export interface WindowDropState {
  dragging: boolean;
  /** The tile under the pointer. */
  hoverType: string | null;
  /** The name of the dropped file being read. */
  reading: string | null;
}

const IDLE: WindowDropState = { dragging: false, hoverType: null, reading: null };

function tileRects(container: HTMLElement | null): TileRect[] {
  if (!container) return [];
  return [...container.querySelectorAll<HTMLElement>(`[${TILE_TYPE_ATTRIBUTE}]`)].map((element) => ({
    type: element.getAttribute(TILE_TYPE_ATTRIBUTE) ?? "",
    rect: element.getBoundingClientRect(),
  }));
}

/** The pointer position in the coordinates element rectangles are measured in (see `toRectSpace`). */
function pointInPage(position: Point): Point {
  const root = document.documentElement;
  const zoom = Number.parseFloat(getComputedStyle(root).zoom || "1");
  const measured = root.getBoundingClientRect().width;
  return toRectSpace(position, zoom, window.innerWidth > 0 && measured > 0 ? measured / window.innerWidth : 1);
}

/**
 * Reads the dropped files in order, naming each as it starts; one that cannot
 * be read is reported and left out, and the others are still taken. Empty
 * files are left out.
 */
async function readDropped(
  paths: readonly string[],
  onReading: (name: string) => void,
): Promise<{ files: File[]; failed: number }> {
  const files: File[] = [];
  let failed = 0;
  for (const path of paths) {
    const name = droppedFileName(path);
    onReading(name);
    let bytes: Uint8Array;
    try {
      bytes = await readFileBytes(path, MAX_DOCUMENT_PAGE_BYTES);
    } catch (failure) {
      logger.error("Error reading dropped file:", failure);
      toast.error(formatError(failure));
      failed++;
      continue;
    }
    if (bytes.length === 0) continue;
    // A name without a known extension leaves the type to the file's first bytes.
    files.push(await typedByContent(new File([bytes as Uint8Array<ArrayBuffer>], name, { type: mimeTypeForName(name) })));
  }
  return { files, failed };
}

export function useWindowDrop({ enabled, container, onFiles }: WindowDropOptions): WindowDropState {
  const [state, setState] = useState<WindowDropState>(IDLE);
  const live = useRef({ enabled, onFiles, hoverType: null as string | null, reading: null as string | null });
  useEffect(() => {
    live.current.enabled = enabled;
    live.current.onFiles = onFiles;
    if (!enabled) live.current.hoverType = null;
  }, [enabled, onFiles]);

  useEffect(() => {
    let frame = 0;
    let pointer: Point | null = null;
    const findTile = () => {
      frame = 0;
      if (!pointer || !live.current.enabled) return;
      const hoverType = tileAtPoint(tileRects(container.current), pointInPage(pointer));
      live.current.hoverType = hoverType;
      setState((previous) =>
        previous.dragging && previous.hoverType === hoverType ? previous : { ...previous, dragging: true, hoverType },
      );
    };
    const setReading = (reading: string | null) => {
      live.current.reading = reading;
      setState((previous) => ({ ...previous, reading }));
    };
    const drop = async (paths: readonly string[]) => {
      const type = live.current.hoverType;
      live.current.hoverType = null;
      setState((previous) => ({ ...IDLE, reading: previous.reading }));
      if (paths.length === 0) return;
      if (live.current.reading !== null) {
        toast.info(stillReadingMessage(live.current.reading));
        return;
      }
      if (!type) {
        toast.warning("Hover over a document tile before dropping the file");
        return;
      }
      try {
        const { files, failed } = await readDropped(paths, setReading);
        // Files that could not be read were reported one by one.
        if (live.current.onFiles(type, files) === 0 && failed === 0) toast.error("File is empty — try again");
      } finally {
        setReading(null);
      }
    };
    const handle = (event: DragDropEvent) => {
      if (!live.current.enabled) return;
      if (event.type === "over") {
        pointer = event.position;
        if (!frame) frame = requestAnimationFrame(findTile);
        setState((previous) => (previous.dragging ? previous : { ...previous, dragging: true }));
      } else if (event.type === "leave") {
        pointer = null;
        live.current.hoverType = null;
        setState((previous) => ({ ...IDLE, reading: previous.reading }));
      } else {
        if (frame) cancelAnimationFrame(frame);
        frame = 0;
        // The drop's own position settles the tile when no frame ran since the last move.
        if (event.position) {
          pointer = event.position;
          findTile();
        }
        void drop(event.paths ?? []);
      }
    };
    let stop: (() => void) | null = null;
    let unmounted = false;
    onDragDropEvent(handle)
      .then((unlisten) => {
        if (unmounted) unlisten();
        else stop = unlisten;
      })
      .catch((failure: unknown) => logger.error("Failed to setup drag-drop listener:", failure));
    return () => {
      unmounted = true;
      if (frame) cancelAnimationFrame(frame);
      stop?.();
    };
  }, [container]);

  return enabled ? state : { ...IDLE, reading: state.reading };
}
