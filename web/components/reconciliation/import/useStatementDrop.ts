"use client";

// Files dropped on the desktop window while the import dialog is open: the
// first dropped path is read through the native side and taken. The
// listener exists only while the dialog is open.

import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger, readFileBytes } from "@/lib/api";
import { onDragDropEvent, type DragDropEvent } from "@/lib/native";
import { droppedStatementName, isStatementFileName, unsupportedFileMessage } from "@/lib/statements/fileRules";

export interface StatementDropOptions {
  open: boolean;
  /** Takes the dropped file's name and bytes. */
  onFile: (fileName: string, bytes: Uint8Array) => void;
}

/** Whether a file is being dragged over the window. */
export function useStatementDrop({ open, onFile }: StatementDropOptions): boolean {
  const [dragging, setDragging] = useState(false);
  const take = useRef(onFile);
  useEffect(() => {
    take.current = onFile;
  }, [onFile]);

  useEffect(() => {
    if (!open) return;
    let reading = false;
    const drop = async (paths: readonly string[]) => {
      if (paths.length === 0 || reading) return;
      const name = droppedStatementName(paths[0]);
      if (!isStatementFileName(name)) {
        toast.error(unsupportedFileMessage(name));
        return;
      }
      reading = true;
      try {
        const bytes = await readFileBytes(paths[0]);
        take.current(name, bytes);
      } catch (failure) {
        logger.error("[Reco] Dropped file read failed:", failure);
        toast.error(formatError(failure));
      } finally {
        reading = false;
      }
    };
    const handle = (event: DragDropEvent) => {
      if (event.type === "over") setDragging(true);
      else if (event.type === "leave") setDragging(false);
      else {
        setDragging(false);
        void drop(event.paths ?? []);
      }
    };
    let stop: (() => void) | null = null;
    let closed = false;
    onDragDropEvent(handle)
      .then((unlisten) => {
        if (closed) unlisten();
        else stop = unlisten;
      })
      .catch((failure: unknown) => logger.error("[Reco] Drag-drop listener failed:", failure));
    return () => {
      closed = true;
      stop?.();
      setDragging(false);
    };
  }, [open]);

  return open && dragging;
}
