"use client";

// The pages of the desktop panel: adding, replacing, removing and reordering
// them, the pages already on the record, and the uploads at the dialog's
// button. Local addresses of picked files are released whenever their page
// lets go of them and when the panel unmounts (the dialog closed).

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { deleteAttachment, formatError, getFileUrl, logger, uploadFile } from "@/lib/api";
import { buildDocumentFileName, namedForItsType } from "@/lib/documents/documentFileUtils";
import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import { underscoresToSpaces } from "@/lib/formatUtils";
import {
  allPages,
  appendPages,
  holdsLocalFiles,
  holdsUnattachedPages,
  localAddresses,
  mergeStoredPages,
  movePage,
  removePage,
  replacePage,
  stageStoredPage,
  storedDocumentsByType,
} from "./pageLists";
import type { AttachmentPage, DesktopAttachPanelProps, FinalizeResult, PageLists } from "./types";
import { planUploads, settleAttached, settleUploads, type UploadOutcome } from "./uploadPlan";

const EMPTY: PageLists = new Map();

function release(addresses: readonly (string | undefined)[]): void {
  for (const address of addresses) if (address) URL.revokeObjectURL(address);
}

/** A page for a picked or dropped file (named with its type's extension when its name has none). */
function localPage(type: string, picked: File): AttachmentPage {
  const file = namedForItsType(picked);
  return {
    key: crypto.randomUUID(),
    type,
    status: "PENDING",
    file,
    blobUrl: URL.createObjectURL(file),
    mimeType: file.type || undefined,
  };
}

/** The stored file's address, marked with the time so that a replaced file is fetched anew; empty when unknown. */
async function stampedAddress(path: string, stamp: number): Promise<string | undefined> {
  try {
    return `${await getFileUrl(path)}?v=${stamp}`;
  } catch {
    return undefined;
  }
}

async function uploadPage(fileName: string, file: File): Promise<string> {
  const path = await uploadFile(fileName, new Uint8Array(await file.arrayBuffer()));
  if (!path) throw new Error("the server stored nothing");
  return path;
}

type PagesOptions = Pick<
  DesktopAttachPanelProps,
  "open" | "documentConfigs" | "mainType" | "recordId" | "recordData" | "onPendingChange" | "onAttachmentDeleted"
> & { tileTypes: readonly string[] };

export function useDesktopPages({
  open,
  documentConfigs,
  mainType,
  recordId,
  recordData,
  onPendingChange,
  onAttachmentDeleted,
  tileTypes,
}: PagesOptions) {
  const [lists, setListsState] = useState<PageLists>(EMPTY);
  const listsRef = useRef<PageLists>(EMPTY);
  const detached = useRef(new Set<string>());
  const [resync, setResync] = useState(0);

  const setLists = useCallback((update: (previous: PageLists) => PageLists) => {
    listsRef.current = update(listsRef.current);
    setListsState(listsRef.current);
  }, []);

  // The panel lives for one opening of the dialog: closing unmounts it, and
  // its local addresses go with it.
  useEffect(() => () => release(localAddresses(listsRef.current)), []);

  const pending = holdsLocalFiles(lists);
  useEffect(() => onPendingChange(pending), [pending, onPendingChange]);

  // The pages already on the record join their tiles, after the pages there.
  // Keyed by content, so that a caller rebuilding an equal list does not start a new run.
  const documentsKey = JSON.stringify(recordData.documents ?? null);
  const typesKey = JSON.stringify(tileTypes);
  useEffect(() => {
    if (!open) return;
    let current = true;
    const documents: unknown = JSON.parse(documentsKey);
    const types: string[] = JSON.parse(typesKey);
    const stored = storedDocumentsByType(documents, types, detached.current);
    const stamp = Date.now();
    void (async () => {
      const addresses = new Map<string, string | undefined>();
      for (const paths of stored.values()) {
        for (const path of paths) addresses.set(path, await stampedAddress(path, stamp));
      }
      if (!current) return;
      // Pages detached while the addresses were looked up stay out.
      const still = storedDocumentsByType(documents, types, detached.current);
      setLists((previous) => mergeStoredPages(previous, still, (path) => addresses.get(path)));
    })();
    return () => {
      current = false;
    };
  }, [open, recordId, typesKey, documentsKey, resync, setLists]);

  const addFiles = useCallback(
    (type: string, files: readonly File[]) => {
      const pages = files.filter((file) => file.size > 0).map((file) => localPage(type, file));
      setLists((previous) => appendPages(previous, type, pages));
      return pages.length;
    },
    [setLists],
  );

  const replaceFile = useCallback(
    (type: string, key: string, picked: File): boolean => {
      if (picked.size === 0) return false;
      const file = namedForItsType(picked);
      const old = listsRef.current.get(type)?.find((page) => page.key === key);
      if (!old) return false;
      release([old.blobUrl]);
      const blobUrl = URL.createObjectURL(file);
      setLists((previous) => replacePage(previous, type, key, { file, blobUrl, mimeType: file.type || undefined }));
      return true;
    },
    [setLists],
  );

  /** A stored document picked in the documents browser joins its tile, to be attached at the button. */
  const stageStored = useCallback(
    async (type: string, path: string) => {
      const resolvedUrl = await stampedAddress(path, Date.now());
      const page: AttachmentPage = { key: crypto.randomUUID(), type, status: "UPLOADED", path, resolvedUrl };
      const before = listsRef.current;
      setLists((previous) => stageStoredPage(previous, page));
      if (listsRef.current === before) return;
      toast.success("Document staged", { description: `Will be attached as ${underscoresToSpaces(type)} on upload.` });
    },
    [setLists],
  );

  const reorder = useCallback(
    (type: string, fromKey: string, toKey: string) => setLists((previous) => movePage(previous, type, fromKey, toKey)),
    [setLists],
  );

  /** Removes a page; one on the record is detached there first. False when the detach failed. */
  const remove = useCallback(
    async (page: AttachmentPage): Promise<boolean> => {
      if (page.existing && page.path && recordId) {
        try {
          await deleteAttachment(mainType, recordId, page.path);
        } catch (failure) {
          logger.error(`Failed to delete attachment for ${page.type}:`, failure);
          toast.error(formatError(failure));
          return false;
        }
        detached.current.add(page.path);
        onAttachmentDeleted?.({ path: page.path, type: page.type });
        emitWindowEvent(DATA_CHANGED, { type: mainType });
      }
      release([page.blobUrl]);
      setLists((previous) => removePage(previous, page.type, page.key));
      // A removed replacement gives the stored page it stood for back its place.
      if (page.replacesPath && !page.path) setResync((count) => count + 1);
      toast.success("Page removed");
      return true;
    },
    [mainType, recordId, onAttachmentDeleted, setLists],
  );

  const context = useMemo(
    () => ({ mainType, recordId, recordData, configs: documentConfigs }),
    [mainType, recordId, recordData, documentConfigs],
  );

  const finalizeUploads = useCallback(async (): Promise<FinalizeResult> => {
    const planned = planUploads(listsRef.current, context, (naming) => buildDocumentFileName(naming));
    const outcomes = new Map<string, UploadOutcome>();
    for (const upload of planned) {
      try {
        if (upload.fileName === undefined) throw new Error(upload.nameError ?? "no file name");
        outcomes.set(upload.key, { path: await uploadPage(upload.fileName, upload.file) });
      } catch (failure) {
        logger.error(`Failed to upload page for ${upload.type}:`, failure);
        const text = formatError(failure);
        toast.error(`Failed to upload ${underscoresToSpaces(upload.type)}: ${text}`);
        outcomes.set(upload.key, { error: text });
      }
    }
    const before = listsRef.current;
    const settled = settleUploads(before, outcomes);
    const uploaded = new Set([...outcomes].filter(([, outcome]) => "path" in outcome).map(([key]) => key));
    release(
      allPages(before)
        .filter((page) => uploaded.has(page.key))
        .map((page) => page.blobUrl),
    );
    setLists(() => settled.lists);
    return settled.result;
  }, [context, setLists]);

  const settle = useCallback(
    (attached: readonly string[], gone: readonly string[]) => setLists((previous) => settleAttached(previous, attached, gone)),
    [setLists],
  );

  const hasPending = useCallback(() => holdsUnattachedPages(listsRef.current), []);

  return { lists, addFiles, replaceFile, stageStored, reorder, remove, finalizeUploads, settle, hasPending };
}
