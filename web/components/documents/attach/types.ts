// The shapes shared by the attach dialog, its panels and the finishing run.

import type { BankEntityType } from "@/lib/domainConstants";
import type { DocumentConfig } from "@/lib/types/documentConfig";

/** A document as the dialog reports it to its caller. */
export interface AttachedDocument {
  path: string;
  type: string;
}

export interface AttachDocumentsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Absent for a record not yet saved: pages are then uploaded and reported, not attached. */
  recordId?: string | null;
  mainType: BankEntityType;
  /** The record's fields as the caller holds them (header, naming, pages already attached). */
  recordData: Readonly<Record<string, unknown>>;
  /** Every page attached (or, without a record id, uploaded), in order. */
  onUploadComplete?: (document: AttachedDocument) => void;
  /** Every stored page detached from the record. */
  onAttachmentDeleted?: (document: AttachedDocument) => void;
}

/** One page in a tile of the desktop panel. */
export interface AttachmentPage {
  /** A random id for a new page; "existing:" and the stored path for a page already on the record. */
  key: string;
  type: string;
  /** "PENDING" while the page is a local file, "UPLOADED" for a stored file. */
  status: "PENDING" | "UPLOADED";
  /** The local file; present exactly while the page awaits upload. */
  file?: File;
  /** A local object address of `file`, for its preview. */
  blobUrl?: string;
  mimeType?: string;
  /** The stored path. */
  path?: string;
  /** The stored file's address with a "?v=" time mark, so that a replaced file is fetched anew. */
  resolvedUrl?: string;
  /** The page was on the record when the dialog opened (or has been attached since). */
  existing?: boolean;
  /** The stored path this page's file takes the place of. */
  replacesPath?: string;
  /** Uploaded by this opening but not on the record yet (its attach failed): still pending. */
  unattached?: boolean;
  /** Why the last upload of this page's file failed; the file is kept for another try. */
  error?: string;
}

/** The pages of each document type, in the order the types first received a page. */
export type PageLists = ReadonlyMap<string, readonly AttachmentPage[]>;

/** One page that has a stored path after the uploads. */
export interface FinalizeEntry {
  path: string;
  type: string;
  /** Already on the record: nothing to attach. */
  existing?: boolean;
  /** The stored page this new one replaces, detached once the new one is attached. */
  replacesPath?: string;
}

export interface FinalizeResult {
  entries: FinalizeEntry[];
  /** Pages whose upload failed; they stay in their tiles with the error. */
  failed: number;
}

/** What the desktop panel gives the dialog. */
export interface DesktopPanelHandle {
  /** Uploads every page that holds a local file; see `FinalizeResult`. */
  finalizeUploads: () => Promise<FinalizeResult>;
  /** Marks the given paths attached and the given replaced paths gone, after the dialog's run. */
  settle: (attached: readonly string[], detached: readonly string[]) => void;
  /**
   * True while a page would be lost by closing: a local file, an upload not yet
   * attached, or a stored document staged from the browser.
   */
  hasPending: () => boolean;
}

/** What the phone panel gives the dialog. */
export interface MobilePanelHandle {
  /** Attaches the pages of every session holding some; resolves with what happened per type. */
  finalizeAllSessions: () => Promise<unknown>;
  hasPending: () => boolean;
  discardAllSessions: () => Promise<void>;
}

export interface DesktopAttachPanelProps {
  open: boolean;
  /** Its tab is the one shown. */
  active: boolean;
  documentConfigs: readonly DocumentConfig[];
  mainType: BankEntityType;
  recordId?: string | null;
  recordData: Readonly<Record<string, unknown>>;
  onPendingChange: (pending: boolean) => void;
  onAttachmentDeleted?: (document: AttachedDocument) => void;
  /**
   * Opens the preview over `pages` at `index`. The preview dialog is built
   * elsewhere; without this callback a click on a page does nothing.
   */
  onPreview?: (pages: readonly PreviewPage[], index: number) => void;
}

/** A page as the preview is given it (a type, so that it stands as a preview item). */
export type PreviewPage = {
  path: string;
  type: string;
  mimeType?: string;
  /** The picked file's name: the preview's title, as its local address has none. */
  name?: string;
};
