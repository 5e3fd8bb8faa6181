"use client";

// Files dropped on the desktop window while the import dialog is open: the
// first dropped path is read through the native side and taken, one file at
// a time; a file over the statement limit is refused before it is read. The
// listener exists only while the dialog is open.

import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger, readFileBytes } from "@/lib/api";
import { onDragDropEvent, stillReadingMessage, type DragDropEvent } from "@/lib/native";
import {
  droppedStatementName,
  isStatementFileName,
  MAX_STATEMENT_FILE_BYTES,
  unsupportedFileMessage,
} from "@/lib/statements/fileRules";

export interface StatementDropOptions {
  open: boolean;
  /** A dropped file is being read (called at once, before its bytes arrive). */
  onReading: (fileName: string) => void;
  /** Takes the dropped file's name and bytes. */
  onFile: (fileName: string, bytes: Uint8Array) => void;
  /** The dropped file could not be read (too large, gone, unreadable): the reason. */
  onFailed: (fileName: string, message: string) => void;
}

/** Whether a file is being dragged over the window. */
export function useStatementDrop({ open, onReading, onFile, onFailed }: StatementDropOptions): boolean {
  const [dragging, setDragging] = useState(false);
  const callbacks = useRef({ onReading, onFile, onFailed });
  useEffect(() => {
    callbacks.current = { onReading, onFile, onFailed };
  }, [onReading, onFile, onFailed]);

  useEffect(() => {
    if (!open) return;
    /** The name of the file being read, if any. */
    let reading: string | null = null;
    const drop = async (paths: readonly string[]) => {
      if (paths.length === 0) return;
      if (reading !== null) {
        toast.info(stillReadingMessage(reading));
        return;
      }
      const name = droppedStatementName(paths[0]);
      if (!isStatementFileName(name)) {
        toast.error(unsupportedFileMessage(name));
        return;
      }
      reading = name;
      callbacks.current.onReading(name);
      try {
        const bytes = await readFileBytes(paths[0], MAX_STATEMENT_FILE_BYTES);
        callbacks.current.onFile(name, bytes);
      } catch (failure) {
        logger.error("[Reco] Dropped file read failed:", failure);
        toast.error(formatError(failure));
        callbacks.current.onFailed(name, formatError(failure));
      } finally {
        reading = null;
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
