"use client";

// Turns and crops a picture and hands back a new file. The file it is given is
// never changed; the caller decides what to do with the result.

import { Crop, RotateCcw, RotateCw } from "lucide-react";
import { useEffect, useId, useRef, useState, type CSSProperties } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { DiscardQuestion, useDiscardQuestion } from "@/components/ui/discardQuestion";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { encodeCanvas } from "./editCanvas";
import { CROP_HANDLES, describePictureSize, handleRect, isSideways, type CropHandle, type Rect } from "./editGeometry";
import { askedImageType, savedPicture } from "./savedPicture";
import { useCropDrag, useEditorPicture } from "./useEditorPicture";

export interface ImageEditDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The picture to edit, as a local file. */
  file: File | null;
  /**
   * Called with the edited picture and the name typed for it; the dialog then
   * closes, unless the returned promise fails (the caller reports why).
   */
  onSave: (file: File, name: string) => void | Promise<void>;
}

const CURSORS: Readonly<Record<CropHandle, string>> = {
  move: "move",
  left: "ew-resize",
  right: "ew-resize",
  top: "ns-resize",
  bottom: "ns-resize",
  "top-left": "nwse-resize",
  "bottom-right": "nwse-resize",
  "top-right": "nesw-resize",
  "bottom-left": "nesw-resize",
};

const at = (rect: Rect): CSSProperties => ({ left: rect.x, top: rect.y, width: rect.width, height: rect.height });

export function ImageEditDialog({ open, onOpenChange, file, onSave }: ImageEditDialogProps) {
  const shown = open && file !== null;
  useFocusReturn(shown);
  // Whether the picture or its name was changed: closing then asks first.
  const [changed, setChanged] = useState(false);
  // While a save is under way the editor stays: its result is still to come.
  const [saving, setSaving] = useState(false);
  const close = () => {
    setChanged(false);
    onOpenChange(false);
  };
  const { askDiscard, setAskDiscard, discard } = useDiscardQuestion(shown && changed, close);
  const requestClose = () => {
    if (saving) return;
    if (changed) setAskDiscard(true);
    else close();
  };
  return (
    <>
      <Dialog open={shown} onOpenChange={(next) => (next ? onOpenChange(true) : requestClose())}>
        <DialogContent
          className="flex max-h-[90vh] flex-col sm:max-w-3xl"
          onInteractOutside={(event) => event.preventDefault()}
          // Escape closes this dialog only, never one beneath it.
          onEscapeKeyDown={(event) => event.stopPropagation()}
        >
          {shown && (
            <ImageEditBody
              key={`${file.name}:${file.size}:${file.lastModified}`}
              file={file}
              onSave={onSave}
              onSaved={close}
              onCancel={requestClose}
              onChanged={setChanged}
              onSavingChange={setSaving}
            />
          )}
        </DialogContent>
      </Dialog>
      <DiscardQuestion
        open={askDiscard}
        onOpenChange={setAskDiscard}
        onDiscard={discard}
        description="The edits to this picture are not saved."
      />
    </>
  );
}

function CropFrame({ crop, drag }: { crop: Rect; drag: ReturnType<typeof useCropDrag> }) {
  return (
    <>
      {/* The frame darkens everything outside it. */}
      <div
        className="pointer-events-none absolute border-2 border-white shadow-[0_0_0_9999px_rgba(0,0,0,0.55)]"
        style={at(crop)}
        data-testid="crop-frame"
      />
      {CROP_HANDLES.map((handle) => (
        <div
          key={handle}
          data-handle={handle}
          className={handle.includes("-") ? "absolute rounded-sm border border-black/40 bg-white" : "absolute"}
          style={{ ...at(handleRect(handle, crop)), cursor: CURSORS[handle], touchAction: "none" }}
          onPointerDown={drag.onPointerDown(handle)}
          onPointerMove={drag.onPointerMove}
          onPointerUp={drag.onPointerUp}
          onPointerCancel={drag.onPointerUp}
        />
      ))}
    </>
  );
}

interface ImageEditBodyProps {
  file: File;
  onSave: ImageEditDialogProps["onSave"];
  onSaved: () => void;
  onCancel: () => void;
  onChanged: (changed: boolean) => void;
  onSavingChange: (saving: boolean) => void;
}

function ImageEditBody({ file, onSave, onSaved, onCancel, onChanged, onSavingChange }: ImageEditBodyProps) {
  const areaRef = useRef<HTMLDivElement>(null);
  const pictureRef = useRef<HTMLImageElement>(null);
  const nameId = useId();
  const [name, setName] = useState(file.name);
  const [saving, setSaving] = useState(false);
  const editor = useEditorPicture(file, areaRef, pictureRef);
  const drag = useCropDrag(areaRef, editor.crop, editor.box, editor.setCrop);
  const { picture, rotation, box, areaSize } = editor;
  const ready = picture.image !== null && box !== null;
  const busy = saving || editor.working;
  const changed = rotation !== 0 || editor.cropped || name !== file.name;
  useEffect(() => onChanged(changed), [changed, onChanged]);
  useEffect(() => onSavingChange(saving), [saving, onSavingChange]);

  const save = async () => {
    const canvas = editor.render();
    if (!canvas) return;
    setSaving(true);
    try {
      let blob: Blob;
      try {
        // Asked for the type the name stands for; what the engine wrote decides the saved name and type.
        blob = await encodeCanvas(canvas, askedImageType(name, file));
      } catch {
        toast.error("Failed to save the edited image");
        return;
      }
      const saved = savedPicture(name, file, blob.type);
      // A save the caller refuses (it says why) keeps the editor and its edits open.
      await Promise.resolve(onSave(new File([blob], saved.name, { type: saved.type }), saved.name)).then(
        onSaved,
        () => undefined,
      );
    } finally {
      setSaving(false);
    }
  };

  // A turned picture must still fit the area: its sides trade their limits.
  const sideways = isSideways(rotation);
  const limits: CSSProperties =
    areaSize.width > 0
      ? { maxWidth: sideways ? areaSize.height : areaSize.width, maxHeight: sideways ? areaSize.width : areaSize.height }
      : {};

  return (
    <>
      <DialogHeader>
        <DialogTitle>Edit image</DialogTitle>
        <DialogDescription className="sr-only">Rotate or crop the picture and save it as a new file</DialogDescription>
      </DialogHeader>
      <div
        ref={areaRef}
        className="relative flex h-[55vh] min-h-64 items-center justify-center overflow-hidden rounded-md bg-muted select-none"
      >
        {picture.address && (
          // eslint-disable-next-line @next/next/no-img-element -- a local address made here
          <img
            ref={pictureRef}
            src={picture.address}
            alt={name}
            draggable={false}
            onLoad={editor.measure}
            className="max-h-full max-w-full object-contain"
            style={{ ...limits, transform: `rotate(${rotation}deg)` }}
          />
        )}
        {picture.failed && <p className="text-sm text-muted-foreground">Failed to load image for editing</p>}
        {editor.cropMode && editor.crop && <CropFrame crop={editor.crop} drag={drag} />}
        {editor.cropMode && (
          <p className="pointer-events-none absolute bottom-2 left-1/2 -translate-x-1/2 rounded bg-black/60 px-2 py-1 text-xs text-white">
            Drag edges or corners to adjust crop
          </p>
        )}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        {editor.cropMode ? (
          <>
            <Button size="sm" onClick={() => void editor.applyCrop()} disabled={busy}>
              Apply Crop
            </Button>
            <Button size="sm" variant="outline" onClick={editor.cancelCrop} disabled={busy}>
              Cancel
            </Button>
          </>
        ) : (
          <>
            <Button size="sm" variant="outline" onClick={() => editor.rotate(-1)} disabled={busy}>
              <RotateCcw /> Rotate Left
            </Button>
            <Button size="sm" variant="outline" onClick={() => editor.rotate(1)} disabled={busy}>
              <RotateCw /> Rotate Right
            </Button>
            <Button size="sm" variant="outline" onClick={editor.startCrop} disabled={!ready || busy}>
              <Crop /> {ready || picture.failed ? "Crop" : "Loading image..."}
            </Button>
          </>
        )}
        {picture.image && (
          <span className="ml-auto text-xs text-muted-foreground" data-testid="picture-size">
            {describePictureSize(picture.image.naturalWidth, picture.image.naturalHeight, rotation)}
          </span>
        )}
      </div>
      <div className="grid gap-1.5">
        <Label htmlFor={nameId}>Filename</Label>
        <Input id={nameId} value={name} onChange={(event) => setName(event.target.value)} />
      </div>
      <DialogFooter>
        <Button variant="outline" onClick={onCancel} disabled={saving}>
          Cancel
        </Button>
        <Button onClick={() => void save()} disabled={!picture.image || busy || name.trim() === ""}>
          Save Edits
        </Button>
      </DialogFooter>
    </>
  );
}
