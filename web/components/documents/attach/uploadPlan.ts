// The finishing of the desktop panel as pure steps: which pages are uploaded
// under which names and page numbers, what the tiles hold afterwards, what is
// attached, and which replaced pages are detached once the new ones are on the
// record (never before, so that a failure half-way leaves no record with fewer
// documents than it had).

import type { DocumentConfig } from "@/lib/types/documentConfig";
import type { AttachedDocument, AttachmentPage, FinalizeEntry, FinalizeResult, PageLists } from "./types";

/** What a stored name is built from (see the document naming rules). */
export interface PageNaming {
  documentType: string;
  namingFormat?: string | null;
  recordId?: string | null;
  recordData: Readonly<Record<string, unknown>>;
  originalName: string;
  pageIndex: number;
  pageTotal: number;
}

export interface PlanContext {
  mainType: string;
  recordId?: string | null;
  recordData: Readonly<Record<string, unknown>>;
  configs: readonly DocumentConfig[];
}

/** One local file to upload. */
export interface PlannedUpload {
  key: string;
  type: string;
  file: File;
  /** Position among all pages of the type (stored ones included), from 1. */
  pageIndex: number;
  pageTotal: number;
  /** The stored name; absent when naming failed. */
  fileName?: string;
  /** Why no name could be made (an unreadable record date in the naming format). */
  nameError?: string;
}

function describe(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** Every page holding a local file, in tile order and page order, with its name. */
export function planUploads(lists: PageLists, context: PlanContext, name: (naming: PageNaming) => string): PlannedUpload[] {
  const planned: PlannedUpload[] = [];
  for (const [type, pages] of lists) {
    const config = context.configs.find(
      (candidate) => candidate.mainType === context.mainType && candidate.documentType === type,
    );
    pages.forEach((page, index) => {
      if (!page.file) return;
      const naming: PageNaming = {
        documentType: type,
        namingFormat: config?.namingFormat ?? null,
        recordId: context.recordId ?? null,
        recordData: context.recordData,
        originalName: page.file.name,
        pageIndex: index + 1,
        pageTotal: pages.length,
      };
      const upload: PlannedUpload = { key: page.key, type, file: page.file, pageIndex: index + 1, pageTotal: pages.length };
      try {
        upload.fileName = name(naming);
      } catch (failure) {
        upload.nameError = describe(failure);
      }
      planned.push(upload);
    });
  }
  return planned;
}

/** How one upload ended: the stored path, or why it failed. */
export type UploadOutcome = { path: string } | { error: string };

export interface SettledUploads {
  /** The tiles afterwards: uploaded pages hold their stored path, failed ones keep their file and show the error. */
  lists: PageLists;
  result: FinalizeResult;
}

/** Applies the uploads' outcomes (by page key) to the tiles and lists every page that has a stored path. */
export function settleUploads(lists: PageLists, outcomes: ReadonlyMap<string, UploadOutcome>): SettledUploads {
  const next = new Map<string, readonly AttachmentPage[]>();
  const entries: FinalizeEntry[] = [];
  let failed = 0;
  for (const [type, pages] of lists) {
    next.set(
      type,
      pages.map((page): AttachmentPage => {
        const outcome = outcomes.get(page.key);
        if (outcome && "error" in outcome) {
          failed++;
          return { ...page, error: outcome.error };
        }
        if (outcome) {
          const uploaded: AttachmentPage = {
            key: page.key,
            type: page.type,
            status: "UPLOADED",
            path: outcome.path,
            unattached: true,
          };
          if (page.replacesPath) uploaded.replacesPath = page.replacesPath;
          entries.push({ path: outcome.path, type, ...(page.replacesPath ? { replacesPath: page.replacesPath } : {}) });
          return uploaded;
        }
        if (page.path && !page.file) {
          entries.push({
            path: page.path,
            type,
            ...(page.existing ? { existing: true } : {}),
            ...(page.replacesPath ? { replacesPath: page.replacesPath } : {}),
          });
        }
        return page;
      }),
    );
  }
  return { lists: next, result: { entries, failed } };
}

export interface FinishSteps {
  /** New pages to attach (and report), in order, each path once. */
  attach: AttachedDocument[];
  /** Stored pages to detach after every attach succeeded: those the new pages replace. */
  detach: AttachedDocument[];
}

/** What the dialog's button does with the panel's result, in this order. */
export function finishSteps(entries: readonly FinalizeEntry[]): FinishSteps {
  const attach: AttachedDocument[] = [];
  const detach: AttachedDocument[] = [];
  const handled = new Set<string>();
  const kept = new Set(entries.map((entry) => entry.path));
  const detaching = new Set<string>();
  for (const entry of entries) {
    if (!entry.path || handled.has(entry.path)) continue;
    handled.add(entry.path);
    if (!entry.existing) attach.push({ path: entry.path, type: entry.type });
    const old = entry.replacesPath;
    if (old && !kept.has(old) && !detaching.has(old)) {
      detaching.add(old);
      detach.push({ path: old, type: entry.type });
    }
  }
  return { attach, detach };
}

/** After the run: attached pages count as on the record; detached replaced paths are forgotten. */
export function settleAttached(lists: PageLists, attached: readonly string[], detached: readonly string[]): PageLists {
  const on = new Set(attached);
  const gone = new Set(detached);
  const next = new Map<string, readonly AttachmentPage[]>();
  for (const [type, pages] of lists) {
    next.set(
      type,
      pages.map((page) => {
        if (!(page.path && on.has(page.path)) && !(page.replacesPath && gone.has(page.replacesPath))) return page;
        const settled: AttachmentPage = { ...page };
        if (page.path && on.has(page.path)) {
          settled.existing = true;
          delete settled.unattached;
        }
        if (page.replacesPath && gone.has(page.replacesPath)) delete settled.replacesPath;
        return settled;
      }),
    );
  }
  return next;
}
