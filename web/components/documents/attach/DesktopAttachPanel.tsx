"use client";

// The "DESKTOP UPLOAD" tab: one tile per document type, filled by picking
// files or dropping them on the window. Nothing reaches the record until the
// dialog's button runs `finalizeUploads` (except detaching a stored page,
// which happens at once).

import { useCallback, useImperativeHandle, useMemo, useRef, useState, type Ref } from "react";
import { ImageEditDialog } from "@/components/documents/preview";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { getFileName, getMissingRequiredDocuments } from "@/lib/documents/documentFileUtils";
import { DOCUMENT_TYPES } from "@/lib/domainConstants";
import { DocumentsBrowserDialog } from "../browser/DocumentsBrowserDialog";
import { DocumentPagesDialog } from "./DocumentPagesDialog";
import { DocumentTile } from "./DocumentTile";
import { allPages } from "./pageLists";
import { RemovePageDialog } from "./RemovePageDialog";
import { tileColumns } from "./tileLayout";
import type { AttachmentPage, DesktopAttachPanelProps, DesktopPanelHandle, PreviewPage } from "./types";
import { useDesktopPageEdit } from "./useDesktopPageEdit";
import { useDesktopPages } from "./useDesktopPages";
import { useFilePicker } from "./useFilePicker";
import { useWindowDrop } from "./useWindowDrop";

/** The document types the panel shows a tile for: the configured ones, else the entity type's own. */
export function tileTypesOf(props: Pick<DesktopAttachPanelProps, "documentConfigs" | "mainType">): string[] {
  const configured = props.documentConfigs.map((config) => config.documentType);
  return configured.length > 0 ? configured : [...DOCUMENT_TYPES[props.mainType]];
}

/** Every page with an address, as the preview takes them. */
function previewPages(pages: readonly AttachmentPage[]): { list: PreviewPage[]; keys: string[] } {
  const list: PreviewPage[] = [];
  const keys: string[] = [];
  for (const page of pages) {
    const address = page.resolvedUrl || page.blobUrl;
    if (!address) continue;
    const mimeType = page.mimeType ?? (page.file?.type || undefined);
    // Titled by the file's own name: the address is a local object address, or carries a "?v=" mark.
    const name = page.file?.name ?? (page.path ? getFileName(page.path) : undefined);
    list.push({ path: address, type: page.type, ...(mimeType ? { mimeType } : {}), ...(name ? { name } : {}) });
    keys.push(page.key);
  }
  return { list, keys };
}

export function DesktopAttachPanel({ ref, ...props }: DesktopAttachPanelProps & { ref?: Ref<DesktopPanelHandle> }) {
  const { open, active, documentConfigs, mainType, recordData, onPreview } = props;
  const tileTypes = useMemo(() => tileTypesOf({ documentConfigs, mainType }), [documentConfigs, mainType]);
  const pages = useDesktopPages({ ...props, tileTypes });
  const { lists, addFiles, replaceFile, stageStored, reorder, remove } = pages;
  const picker = useFilePicker();
  const edit = useDesktopPageEdit(replaceFile);
  const container = useRef<HTMLDivElement>(null);
  const drop = useWindowDrop({ enabled: open && active, container, onFiles: addFiles });
  const [pagesOf, setPagesOf] = useState<string | null>(null);
  const [removing, setRemoving] = useState<AttachmentPage | null>(null);
  const [browsing, setBrowsing] = useState<string | null>(null);
  // The pages dialog and the browser are taken out when they close; the focus goes back to the tile's button.
  useFocusReturn(pagesOf !== null);
  useFocusReturn(browsing !== null);

  useImperativeHandle(
    ref,
    () => ({ finalizeUploads: pages.finalizeUploads, settle: pages.settle, hasPending: pages.hasPending }),
    [pages.finalizeUploads, pages.settle, pages.hasPending],
  );

  const paymentType = typeof recordData.paymentType === "string" ? recordData.paymentType : undefined;
  const required = useMemo(
    () => new Set(getMissingRequiredDocuments(documentConfigs, [], paymentType).map((config) => config.documentType)),
    [documentConfigs, paymentType],
  );

  const pickInto = useCallback((type: string) => picker.pick(true, (files) => addFiles(type, files)), [picker, addFiles]);
  const replaceOne = useCallback(
    (page: AttachmentPage) => picker.pick(false, ([file]) => file && replaceFile(page.type, page.key, file)),
    [picker, replaceFile],
  );
  const preview = (page: AttachmentPage) => {
    if (!onPreview) return;
    const { list, keys } = previewPages(allPages(lists));
    onPreview(list, Math.max(keys.indexOf(page.key), 0));
  };
  const actions = {
    onPreview: preview,
    onRemove: setRemoving,
    onReplace: replaceOne,
    onMove: reorder,
    onEditImage: edit.startEdit,
  };

  return (
    <div ref={container} className="flex flex-col gap-3">
      {picker.input}
      {drop.reading !== null && (
        <p className="text-sm text-muted-foreground wrap-anywhere" aria-live="polite">
          Reading {drop.reading}…
        </p>
      )}
      <div className={tileColumns(tileTypes.length) === 3 ? "grid grid-cols-3 gap-3" : "grid grid-cols-2 gap-3"}>
        {tileTypes.map((type) => (
          <DocumentTile
            key={type}
            type={type}
            required={required.has(type)}
            pages={lists.get(type) ?? []}
            dragging={drop.dragging}
            highlighted={drop.dragging && drop.hoverType === type}
            onPick={pickInto}
            onMore={setPagesOf}
            onBrowse={setBrowsing}
            {...actions}
          />
        ))}
      </div>
      {pagesOf !== null && (
        <DocumentPagesDialog
          open
          onOpenChange={(next) => !next && setPagesOf(null)}
          docType={pagesOf}
          pages={lists.get(pagesOf) ?? []}
          onAdd={() => pickInto(pagesOf)}
          onReplace={replaceOne}
          onRemove={setRemoving}
          onPreview={preview}
          onEditImage={edit.startEdit}
          onMove={(from, to) => reorder(pagesOf, from, to)}
        />
      )}
      {browsing !== null && (
        <DocumentsBrowserDialog
          open
          onOpenChange={(next) => !next && setBrowsing(null)}
          entityType={mainType}
          mode="browse"
          docType={browsing}
          heldPaths={allPages(lists).flatMap((page) => [page.path ?? "", page.replacesPath ?? ""].filter(Boolean))}
          onAttach={(document) => void stageStored(browsing, document.path)}
        />
      )}
      <RemovePageDialog page={removing} onClose={() => setRemoving(null)} onRemove={remove} />
      <ImageEditDialog
        open={edit.file !== null}
        onOpenChange={(next) => !next && edit.cancelEdit()}
        file={edit.file}
        onSave={edit.saveEdit}
      />
    </div>
  );
}
