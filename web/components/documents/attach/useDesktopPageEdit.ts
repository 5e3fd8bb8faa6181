"use client";

// "Edit image" on a page picked from this computer: the editor gets the
// page's local file, and the edited picture takes the file's place (the page
// stays where it is and is uploaded at the dialog's button like any other).

import { useCallback, useState } from "react";
import { toast } from "sonner";
import { isPdfFile } from "./pageLists";
import type { AttachmentPage } from "./types";

export const PDF_EDIT_REFUSED = "PDFs can't be edited — open the preview instead.";

/** `replaceFile` answers whether the page was still there to take the file. */
export function useDesktopPageEdit(replaceFile: (type: string, key: string, file: File) => boolean) {
  const [editing, setEditing] = useState<{ page: AttachmentPage; file: File } | null>(null);

  const startEdit = useCallback((page: AttachmentPage) => {
    if (!page.file) return;
    if (isPdfFile(page.file)) {
      toast.error(PDF_EDIT_REFUSED);
      return;
    }
    setEditing({ page, file: page.file });
  }, []);

  const saveEdit = useCallback(
    (file: File) => {
      if (!editing) return;
      if (replaceFile(editing.page.type, editing.page.key, file)) toast.success("Image updated");
      setEditing(null);
    },
    [editing, replaceFile],
  );

  return { file: editing?.file ?? null, startEdit, saveEdit, cancelEdit: () => setEditing(null) };
}
