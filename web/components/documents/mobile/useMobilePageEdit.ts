"use client";

// Editing a page received from the phone: the stored picture is fetched into
// a local file for the image editor, and the edited picture is sent back in
// place of the page's file. The page shows the edited picture at once and
// goes back to its previous address when the server refuses it; when the
// server stores the picture under a new name, the page holds that path.

import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { toast } from "sonner";
import { encodeStoredPath, getFileKind, getFileName } from "@/lib/documents/documentFileUtils";
import { logger } from "@/lib/api";
import { replacedPagePath, withPageAddress, withPagePath, type MobilePage, type MobileSessions } from "./sessionRules";

export interface EditedPage {
  type: string;
  page: MobilePage;
  file: File;
}

export interface PageEditOptions {
  baseUrl: string;
  current: RefObject<MobileSessions>;
  setSessions: (change: (sessions: MobileSessions) => MobileSessions) => void;
}

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

/** The address a page is shown from: its resolved address, else its stored file on the server. */
export const pageAddress = (baseUrl: string, page: MobilePage) =>
  page.resolvedUrl || `${baseUrl}/attachments/${encodeStoredPath(page.path)}`;

export function useMobilePageEdit({ baseUrl, current, setSessions }: PageEditOptions) {
  const [editing, setEditing] = useState<EditedPage | null>(null);
  const [saving, setSaving] = useState(false);
  const localUrls = useRef(new Set<string>());

  useEffect(() => {
    const urls = localUrls.current;
    return () => {
      for (const url of urls) URL.revokeObjectURL(url);
      urls.clear();
    };
  }, []);

  const startEdit = useCallback(
    async (type: string, page: MobilePage) => {
      if (getFileKind(page.path) !== "image") {
        toast.error("Only images can be edited — remove the page instead.");
        return;
      }
      try {
        const response = await fetch(pageAddress(baseUrl, page));
        if (!response.ok) throw new Error(`Failed to fetch image: ${response.status}`);
        const blob = await response.blob();
        const name = getFileName(page.path) || "image.jpg";
        setEditing({ type, page, file: new File([blob], name, { type: blob.type || "image/jpeg" }) });
      } catch (failure) {
        logger.error("Failed to load image for editing:", failure);
        toast.error(messageOf(failure));
      }
    },
    [baseUrl],
  );

  const saveEdit = useCallback(
    async (file: File) => {
      const edit = editing;
      const session = edit && current.current.get(edit.type);
      if (!edit || !session) return;
      const previous = session.pages.find((page) => page.id === edit.page.id)?.resolvedUrl;
      const local = URL.createObjectURL(file);
      localUrls.current.add(local);
      const show = (address: string | undefined) =>
        setSessions((s) => withPageAddress(s, edit.type, session.id, edit.page.id, address));
      const putBack = () => {
        show(previous);
        URL.revokeObjectURL(local);
        localUrls.current.delete(local);
      };
      show(local);
      setSaving(true);
      try {
        const form = new FormData();
        form.append("file", file, file.name);
        const address = `${baseUrl}/api/upload/${encodeURIComponent(session.id)}?fileId=${encodeURIComponent(edit.page.id)}`;
        const response = await fetch(address, { method: "POST", body: form });
        if (response.ok) {
          // A picture of another kind than the page's file may be stored under a new name: the page follows it, so
          // that it is attached and named as what it now holds.
          const path = replacedPagePath(await response.json().catch(() => null), edit.page);
          if (path) setSessions((s) => withPagePath(s, edit.type, session.id, edit.page.id, path));
          toast.success("Image updated");
        } else {
          putBack();
          toast.error("Failed to save edited image");
        }
      } catch (failure) {
        putBack();
        logger.error("Failed to upload edited file:", failure);
        toast.error(messageOf(failure));
      } finally {
        setSaving(false);
        setEditing(null);
      }
    },
    [editing, baseUrl, current, setSessions],
  );

  return { editing, saving, startEdit, saveEdit, cancelEdit: () => setEditing(null) };
}
