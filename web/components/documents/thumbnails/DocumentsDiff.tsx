"use client";

import { FileIcon, ImageIcon } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { getFileUrl } from "@/lib/api/connection";
import { getFileKind, getFileName, isStoredPath } from "@/lib/documents/documentFileUtils";
import { useDocumentMeta } from "@/lib/documents/documentMeta";
import { diffDocuments, type DiffDocument } from "@/lib/documents/documentsDiff";
import type { DocumentRef } from "@/lib/types/document";
import { cn } from "@/lib/utils";
import { ImageThumbnail } from "./ImageThumbnail";
import { PdfThumbnail } from "./PdfThumbnail";

// Addresses of the paths shown in diffs, for the page load; the empty text
// records a failed lookup, which is not tried again.
const diffAddresses = new Map<string, string>();

/** Addresses of the paths, from the page's diff address cache or looked up once. */
function useDiffAddresses(paths: readonly string[]): ReadonlyMap<string, string> {
  const key = [...new Set(paths)].sort().join("|");
  const [, setLookups] = useState(0);
  useEffect(() => {
    if (key === "") return;
    let live = true;
    const missing = key.split("|").filter((path) => !diffAddresses.has(path));
    for (const path of missing) {
      const lookup = isStoredPath(path) ? getFileUrl(path) : Promise.resolve(path);
      void lookup
        .catch(() => "")
        .then((address) => {
          diffAddresses.set(path, address);
          if (live) setLookups((n) => n + 1);
        });
    }
    return () => {
      live = false;
    };
  }, [key]);
  return diffAddresses;
}

interface DiffThumbnailProps {
  path: string;
  name: string;
  address: string | undefined;
  mimeType: string | null | undefined;
  removed: boolean;
  onOpen?: () => void;
}

/** One document of a diff: a 48-pixel picture or icon that opens the preview. */
export function DiffThumbnail({ path, name, address, mimeType, removed, onOpen }: DiffThumbnailProps) {
  const kind = getFileKind(path, mimeType);
  const [failedAddress, setFailedAddress] = useState<string | null>(null);
  const usable = address && failedAddress !== address ? address : null;
  let content;
  if (usable && kind === "image") {
    content = (
      <ImageThumbnail
        src={usable}
        targetWidth={96}
        className="h-full w-full object-cover"
        onError={() => setFailedAddress(usable)}
      />
    );
  } else if (usable && kind === "pdf") {
    content = (
      <PdfThumbnail
        src={usable}
        targetWidth={48}
        className="h-full w-full bg-muted"
        imgClassName="h-full w-full object-cover object-top"
        onError={() => setFailedAddress(usable)}
      />
    );
  } else {
    const Icon = kind === "image" ? ImageIcon : FileIcon;
    content = <Icon className="h-5 w-5 text-muted-foreground" aria-hidden="true" />;
  }
  return (
    <button
      type="button"
      aria-label={`Preview ${name}`}
      onClick={onOpen}
      className={cn(
        "flex h-12 w-12 items-center justify-center overflow-hidden rounded-md border bg-background focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
        removed && "border-red-500 opacity-50",
      )}
    >
      {content}
    </button>
  );
}

export interface DocumentsDiffProps {
  /** The documents value before the change, any shape. */
  oldDocuments: unknown;
  /** The documents value after the change, any shape. */
  newDocuments: unknown;
  /**
   * Opens the preview over the removed and then the added documents, at the
   * chosen one. Without it the thumbnails open nothing.
   */
  onOpenPreview?: (documents: DocumentRef[], index: number) => void;
}

/** The documents a change removed (red, struck through) and added (green), side by side. */
export function DocumentsDiff({ oldDocuments, newDocuments, onOpenPreview }: DocumentsDiffProps) {
  const { removed, added } = useMemo(() => diffDocuments(oldDocuments, newDocuments), [oldDocuments, newDocuments]);
  const shown = useMemo(() => [...removed, ...added], [removed, added]);
  const paths = shown.map((d) => d.path);
  const addresses = useDiffAddresses(paths);
  const meta = useDocumentMeta(paths.filter(isStoredPath));
  if (shown.length === 0) return null;

  const entry = (document: DiffDocument, index: number) => {
    const isRemoved = index < removed.length;
    const info = meta.get(document.path);
    const name = info?.originalName || getFileName(document.path);
    return (
      <div key={`${isRemoved ? "-" : "+"}${document.path}`} className="flex w-16 flex-col items-center gap-1">
        <DiffThumbnail
          path={document.path}
          name={name}
          address={addresses.get(document.path) || undefined}
          mimeType={info?.mimeType}
          removed={isRemoved}
          onOpen={
            onOpenPreview &&
            (() =>
              onOpenPreview(
                shown.map((d) => ({ path: d.path, type: d.type })),
                index,
              ))
          }
        />
        <span
          title={name}
          className={cn("w-16 truncate text-center text-[10px]", isRemoved ? "text-red-600 line-through" : "text-green-600")}
        >
          {name}
        </span>
      </div>
    );
  };
  return <div className="flex flex-wrap gap-2">{shown.map(entry)}</div>;
}
