"use client";

// Files dragged from other programs onto the window: the panel follows the
// pointer over its tiles and takes the files dropped on one. Dropped files are
// read through the native side.

import { useEffect, useRef, useState, type RefObject } from "react";
import { toast } from "sonner";
import { formatError, logger, readFileBytes } from "@/lib/api";
import { onDragDropEvent, type DragDropEvent } from "@/lib/native";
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
}

const IDLE: WindowDropState = { dragging: false, hoverType: null };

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

async function readDropped(paths: readonly string[]): Promise<File[]> {
  const files: File[] = [];
  for (const path of paths) {
    const name = droppedFileName(path);
    const bytes = await readFileBytes(path);
    if (bytes.length === 0) continue;
    files.push(new File([bytes as Uint8Array<ArrayBuffer>], name, { type: mimeTypeForName(name) }));
  }
  return files;
}

export function useWindowDrop({ enabled, container, onFiles }: WindowDropOptions): WindowDropState {
  const [state, setState] = useState<WindowDropState>(IDLE);
  const live = useRef({ enabled, onFiles, hoverType: null as string | null, reading: false });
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
        previous.dragging && previous.hoverType === hoverType ? previous : { dragging: true, hoverType },
      );
    };
    const drop = async (paths: readonly string[]) => {
      const type = live.current.hoverType;
      live.current.hoverType = null;
      setState(IDLE);
      if (paths.length === 0 || live.current.reading) return;
      if (!type) {
        toast.warning("Hover over a document tile before dropping the file");
        return;
      }
      live.current.reading = true;
      try {
        const files = await readDropped(paths);
        if (live.current.onFiles(type, files) === 0) toast.error("File is empty — try again");
      } catch (failure) {
        logger.error("Error reading dropped file:", failure);
        toast.error(formatError(failure));
      } finally {
        live.current.reading = false;
      }
    };
    const handle = (event: DragDropEvent) => {
      if (!live.current.enabled) return;
      if (event.type === "over") {
        pointer = event.position;
        if (!frame) frame = requestAnimationFrame(findTile);
        setState((previous) => (previous.dragging ? previous : { dragging: true, hoverType: previous.hoverType }));
      } else if (event.type === "leave") {
        pointer = null;
        live.current.hoverType = null;
        setState(IDLE);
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

  return enabled ? state : IDLE;
}
