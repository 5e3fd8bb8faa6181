"use client";

// One document in the browser's grid: its picture (the image, the first page
// of a PDF, or an icon), name, type and size. A click previews it; with
// `onAttach` and `isAttachable` an "Attach" button shows over the picture.

import { FileText, ImageIcon, Paperclip } from "lucide-react";
import { useState } from "react";
import { getFileKind } from "@/lib/documents/documentFileUtils";
import { underscoresToSpaces } from "@/lib/formatUtils";
import { ImageThumbnail } from "../thumbnails/ImageThumbnail";
import { PdfThumbnail } from "../thumbnails/PdfThumbnail";
import { useFileAddress } from "../thumbnails/useFileAddress";
import { cardName, cardSize } from "./browserRules";

export interface DocumentCardProps {
  filePath: string;
  mimeType?: string | null;
  /** The name the file was uploaded with. */
  name?: string | null;
  size?: number | null;
  docType: string;
  isAttachable: boolean;
  onPreview: () => void;
  onAttach?: () => void;
}

/** The square picture area: the picture where one can be shown, else a large icon. */
function CardPicture({ filePath, mimeType, name }: Pick<DocumentCardProps, "filePath" | "mimeType"> & { name: string }) {
  const address = useFileAddress(filePath);
  const kind = getFileKind(filePath, mimeType);
  // A failure belongs to the address it happened for; another one starts clean.
  const [failed, setFailed] = useState<string | null>(null);
  const usable = address !== null && failed !== address;
  if (usable && kind === "image") {
    return (
      <ImageThumbnail
        src={address}
        targetWidth={400}
        alt={name}
        className="size-full object-cover"
        onError={() => setFailed(address)}
      />
    );
  }
  if (usable && kind === "pdf") {
    return (
      <PdfThumbnail
        src={address}
        targetWidth={200}
        className="size-full bg-white"
        imgClassName="size-full bg-white object-cover object-top"
        onError={() => setFailed(address)}
      />
    );
  }
  return kind === "pdf" ? (
    <FileText aria-hidden="true" className="size-12 text-red-600" />
  ) : (
    <ImageIcon aria-hidden="true" className="size-12 text-blue-600" />
  );
}

export function DocumentCard(props: DocumentCardProps) {
  const { filePath, mimeType, docType, isAttachable, onPreview, onAttach } = props;
  const name = cardName(props.name, filePath);
  const size = cardSize(props.size);
  const attach = isAttachable ? onAttach : undefined;
  return (
    <div className="group relative flex min-w-0 flex-col overflow-hidden rounded-lg border bg-background focus-within:ring-2 focus-within:ring-ring hover:border-primary">
      {/* The whole card previews; the "Attach" button lies above it and keeps its own click. */}
      <button
        type="button"
        onClick={onPreview}
        aria-label={`Preview ${name}`}
        className="flex min-w-0 flex-col text-left focus-visible:outline-none"
      >
        <span
          data-document-card-picture
          className="relative flex aspect-square w-full items-center justify-center overflow-hidden bg-muted"
        >
          <CardPicture filePath={filePath} mimeType={mimeType} name={name} />
          <span
            aria-hidden="true"
            className="pointer-events-none absolute inset-0 bg-black/0 transition-colors group-hover:bg-black/40"
          />
        </span>
        <span className="flex min-w-0 flex-col gap-0.5 p-2">
          <span className="truncate text-sm font-medium" title={name}>
            {name}
          </span>
          <span className="truncate text-[11px] text-muted-foreground uppercase">{underscoresToSpaces(docType)}</span>
          {size && <span className="text-[11px] text-muted-foreground">{size}</span>}
        </span>
      </button>
      {attach && (
        // Over the picture area, centred in it.
        <span className="pointer-events-none absolute inset-x-0 top-0 flex aspect-square items-center justify-center">
          <button
            type="button"
            onClick={(event) => {
              event.stopPropagation();
              attach();
            }}
            aria-label={`Attach ${name}`}
            className="pointer-events-auto flex items-center gap-1 rounded-md bg-primary px-3 py-1.5 text-xs font-semibold text-primary-foreground opacity-0 shadow group-hover:opacity-100 focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
          >
            <Paperclip aria-hidden="true" className="size-3.5" />
            Attach
          </button>
        </span>
      )}
    </div>
  );
}
