"use client";

// Editing a stored picture from the preview: the picture is fetched into a
// local file for the editor; the edited file is uploaded and put in the old
// one's place on the record, with an undo. Nothing on the record changes
// until the server has accepted the replacement.

import { useRef, useState } from "react";
import { toast } from "sonner";
import { getFileUrl, uploadFile } from "@/lib/api/connection";
import { replaceDocument } from "@/lib/api/documents";
import { undoBatch } from "@/lib/api/settings";
import { itemDocumentType, itemPath, itemRecordId, itemTitle, storedPathOf, type PreviewItem } from "./previewItems";

/** How long the replacement's toast, and its undo, stay. */
export const REPLACED_TOAST_MS = 8000;

export interface ReplacementContext {
  entityType?: string;
  entityId?: string;
  onReplaced?: (oldPath: string, newPath: string) => void;
  /** Points a stored path at an address in the preview. */
  setAddress: (path: string, address: string) => void;
}

/** The address of a stored path, the path itself when the lookup fails. */
export async function resolveAddress(path: string): Promise<string> {
  try {
    return await getFileUrl(path);
  } catch {
    return path;
  }
}

export function useImageReplacement(context: ReplacementContext) {
  const [editing, setEditing] = useState<{ item: PreviewItem; file: File } | null>(null);
  const [busy, setBusy] = useState(false);
  // A path replaced here now stands for its new file on the record; the preview shows that file's name.
  const [replaced, setReplaced] = useState<ReadonlyMap<string, string>>(new Map());
  const replace = (shownPath: string, storedPath: string | undefined) =>
    setReplaced((old) => {
      const next = new Map(old);
      if (storedPath === undefined) next.delete(shownPath);
      else next.set(shownPath, storedPath);
      return next;
    });
  // The new file of a replacement under way, which the record may show before the server answers.
  const underWay = useRef(new Map<string, string>());

  /** The paths on the record that stand for the shown `storedPath`: its own, and those a replacement here gave it. */
  const pathsOf = (storedPath: string): string[] =>
    [storedPath, replaced.get(storedPath), underWay.current.get(storedPath)].filter(
      (path): path is string => path !== undefined,
    );

  /** The name an item is shown, downloaded and edited under: that of the file a replacement here stored in its place. */
  const titleOf = (item: PreviewItem): string => {
    const shownPath = storedPathOf(itemPath(item));
    return itemTitle(item, shownPath === undefined ? undefined : replaced.get(shownPath));
  };

  const startEdit = async (item: PreviewItem, address: string | undefined) => {
    try {
      const response = await fetch(address || itemPath(item));
      if (!response.ok) throw new Error(`fetch status ${response.status}`);
      const blob = await response.blob();
      setEditing({ item, file: new File([blob], titleOf(item), { type: blob.type }) });
    } catch {
      toast.error("Failed to load image for editing");
    }
  };

  /**
   * Takes back exactly the replacement of `batchId` (never another change of
   * the record, such as another user's edit made since): `shownPath` stands
   * again for `previousPath`. The server refuses when the new file is no longer
   * attached, and then nothing is reported restored.
   */
  const undo = async (batchId: string, shownPath: string, previousPath: string) => {
    underWay.current.set(shownPath, previousPath);
    let reply: Awaited<ReturnType<typeof undoBatch>>;
    try {
      reply = await undoBatch(batchId);
    } finally {
      underWay.current.delete(shownPath);
    }
    if (!reply.success) return void toast.error(reply.message || "Failed to undo");
    replace(shownPath, previousPath === shownPath ? undefined : previousPath);
    toast.success("Document restored");
    context.setAddress(shownPath, await resolveAddress(previousPath));
  };

  const save = async (file: File, name: string) => {
    if (!editing) return;
    const { item } = editing;
    const shownPath = storedPathOf(itemPath(item));
    const oldPath = shownPath && (replaced.get(shownPath) ?? shownPath);
    const documentType = itemDocumentType(item);
    const recordId = itemRecordId(item, context.entityId);
    const entityType = context.entityType;
    if (!entityType || !recordId || !oldPath || !documentType) {
      toast.error("Cannot replace document: missing record info");
      throw new Error("missing record info");
    }
    setBusy(true);
    let reported = false;
    try {
      const newPath = await uploadFile(name, await file.arrayBuffer());
      if (!newPath) {
        toast.error("Failed to upload edited file");
        reported = true;
        throw new Error("no stored path");
      }
      const batchId = crypto.randomUUID();
      underWay.current.set(shownPath ?? oldPath, newPath);
      try {
        await replaceDocument(entityType, recordId, oldPath, newPath, documentType, batchId);
      } finally {
        underWay.current.delete(shownPath ?? oldPath);
      }
      replace(shownPath ?? oldPath, newPath);
      context.setAddress(shownPath ?? oldPath, await resolveAddress(newPath));
      setEditing(null);
      context.onReplaced?.(oldPath, newPath);
      toast.success("Document replaced", {
        duration: REPLACED_TOAST_MS,
        action: { label: "Undo", onClick: () => void undo(batchId, shownPath ?? oldPath, oldPath) },
      });
    } catch (error) {
      if (!reported) toast.error("Failed to replace document");
      throw error;
    } finally {
      setBusy(false);
    }
  };

  return { editing, busy, startEdit, save, pathsOf, titleOf, closeEditor: () => setEditing(null) };
}
