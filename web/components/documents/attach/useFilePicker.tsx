"use client";

// One hidden file input that every tile's pick and replace goes through.

import { useRef, type ReactNode } from "react";
import { typedByContent } from "@/lib/documents/documentFileUtils";

/** What the pickers accept: pictures and PDFs. */
export const PICK_ACCEPT = "image/*,.pdf";

export interface FilePicker {
  /** Opens the system's picker; `onFiles` gets the chosen files (none when cancelled). */
  pick: (multiple: boolean, onFiles: (files: File[]) => void) => void;
  /** The hidden input; render it once. */
  input: ReactNode;
}

export function useFilePicker(): FilePicker {
  const inputRef = useRef<HTMLInputElement>(null);
  const target = useRef<((files: File[]) => void) | null>(null);
  const input = (
    <input
      ref={inputRef}
      type="file"
      accept={PICK_ACCEPT}
      hidden
      data-testid="attach-file-input"
      onChange={(event) => {
        const files = [...(event.currentTarget.files ?? [])];
        // Cleared so that picking the same file again is reported again.
        event.currentTarget.value = "";
        const onFiles = target.current;
        target.current = null;
        // Some engines give a file without extension no type: its first bytes tell it.
        if (files.length > 0) void Promise.all(files.map(typedByContent)).then((typed) => onFiles?.(typed));
      }}
    />
  );
  const pick = (multiple: boolean, onFiles: (files: File[]) => void) => {
    const element = inputRef.current;
    if (!element) return;
    target.current = onFiles;
    element.multiple = multiple;
    element.click();
  };
  return { pick, input };
}
