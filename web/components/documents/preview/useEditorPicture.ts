"use client";

// The image editor's picture and its edits: the shown picture (a local
// address the editor owns), its quarter turns, the crop frame and the box the
// turned picture occupies in the editor area.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { cropCanvas, drawTurned, encodeCanvas, loadPicture } from "./editCanvas";
import { dragCrop, layoutScale, turn, turnedBox, type CropHandle, type Rect, type Rotation } from "./editGeometry";

export interface EditorPicture {
  address: string;
  image: HTMLImageElement | null;
  /** The picture could not be loaded (a damaged or unsupported file). */
  failed?: boolean;
}

/** Local addresses made for the editor, released together. */
function useOwnedAddresses() {
  const owned = useRef<string[]>([]);
  useEffect(
    () => () => {
      for (const address of owned.current) URL.revokeObjectURL(address);
      owned.current = [];
    },
    [],
  );
  return useCallback((blob: Blob) => {
    const address = URL.createObjectURL(blob);
    owned.current.push(address);
    return address;
  }, []);
}

/** Measures the box of the turned picture whenever the layout may have moved it. */
function useTurnedBox(
  areaRef: RefObject<HTMLDivElement | null>,
  pictureRef: RefObject<HTMLImageElement | null>,
  rotation: Rotation,
  picture: EditorPicture,
) {
  const [box, setBox] = useState<Rect | null>(null);
  const [areaSize, setAreaSize] = useState({ width: 0, height: 0 });
  const measure = useCallback(() => {
    const area = areaRef.current;
    const shown = pictureRef.current;
    if (area)
      setAreaSize((old) =>
        old.width === area.clientWidth && old.height === area.clientHeight
          ? old
          : { width: area.clientWidth, height: area.clientHeight },
      );
    if (!shown || !picture.image) return setBox(null);
    const next = turnedBox(
      { x: shown.offsetLeft, y: shown.offsetTop, width: shown.offsetWidth, height: shown.offsetHeight },
      rotation,
    );
    setBox((old) =>
      old && next && old.x === next.x && old.y === next.y && old.width === next.width && old.height === next.height
        ? old
        : next,
    );
  }, [areaRef, pictureRef, rotation, picture]);
  useLayoutEffect(measure);
  useEffect(() => {
    const area = areaRef.current;
    if (!area || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => measure());
    observer.observe(area);
    return () => observer.disconnect();
  }, [areaRef, measure]);
  return { box, areaSize, measure };
}

export function useEditorPicture(
  file: File,
  areaRef: RefObject<HTMLDivElement | null>,
  pictureRef: RefObject<HTMLImageElement | null>,
) {
  const own = useOwnedAddresses();
  const [picture, setPicture] = useState<EditorPicture>({ address: "", image: null });
  const latest = useRef("");
  const [rotation, setRotation] = useState<Rotation>(0);
  const [crop, setCrop] = useState<Rect | null>(null);
  const [cropMode, setCropMode] = useState(false);
  const [working, setWorking] = useState(false);
  const [cropped, setCropped] = useState(false);
  const { box, areaSize, measure } = useTurnedBox(areaRef, pictureRef, rotation, picture);

  const show = useCallback(
    (blob: Blob) => {
      const address = own(blob);
      latest.current = address;
      // The picture is shown once it has loaded, so that its box can be measured.
      return loadPicture(address).then(
        (image) => {
          if (latest.current === address) setPicture({ address, image });
        },
        () => {
          if (latest.current === address) setPicture({ address: "", image: null, failed: true });
        },
      );
    },
    [own],
  );

  useEffect(() => {
    void show(file);
  }, [file, show]);

  const rotate = (direction: -1 | 1) => {
    setRotation((old) => turn(old, direction));
    setCrop(null);
    setCropMode(false);
  };

  const startCrop = () => {
    if (!box) return;
    setCrop(box);
    setCropMode(true);
  };

  const cancelCrop = () => {
    setCrop(null);
    setCropMode(false);
  };

  /** The picture as it stands (turned, and cropped when a crop is set), or null while none is loaded. */
  const render = (): HTMLCanvasElement | null => {
    if (!picture.image) return null;
    const turned = drawTurned(picture.image, rotation);
    return crop && box ? (cropCanvas(turned, crop, box) ?? turned) : turned;
  };

  const applyCrop = async () => {
    if (!crop || !box || !picture.image) return;
    const part = cropCanvas(drawTurned(picture.image, rotation), crop, box);
    if (!part) return cancelCrop();
    setWorking(true);
    try {
      await show(await encodeCanvas(part, file.type));
      setCropped(true);
      setRotation(0);
      cancelCrop();
    } finally {
      setWorking(false);
    }
  };

  return {
    picture,
    rotation,
    cropped,
    crop,
    setCrop,
    cropMode,
    box,
    areaSize,
    measure,
    working,
    rotate,
    startCrop,
    cancelCrop,
    applyCrop,
    render,
  };
}

/** Dragging one of the crop frame's handles with the pointer. */
export function useCropDrag(
  areaRef: RefObject<HTMLDivElement | null>,
  crop: Rect | null,
  box: Rect | null,
  setCrop: (crop: Rect) => void,
) {
  const drag = useRef<{ handle: CropHandle; start: Rect; x: number; y: number; scaleX: number; scaleY: number } | null>(null);

  const onPointerDown = (handle: CropHandle) => (event: React.PointerEvent<HTMLElement>) => {
    const area = areaRef.current;
    if (!crop || !area || event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    const drawn = area.getBoundingClientRect();
    drag.current = {
      handle,
      start: crop,
      x: event.clientX,
      y: event.clientY,
      scaleX: layoutScale(drawn.width, area.offsetWidth),
      scaleY: layoutScale(drawn.height, area.offsetHeight),
    };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };

  const onPointerMove = (event: React.PointerEvent<HTMLElement>) => {
    const current = drag.current;
    if (!current || !box) return;
    const dx = (event.clientX - current.x) / current.scaleX;
    const dy = (event.clientY - current.y) / current.scaleY;
    setCrop(dragCrop(current.start, current.handle, dx, dy, box));
  };

  const onPointerUp = (event: React.PointerEvent<HTMLElement>) => {
    if (!drag.current) return;
    drag.current = null;
    event.currentTarget.releasePointerCapture?.(event.pointerId);
  };

  return { onPointerDown, onPointerMove, onPointerUp };
}
