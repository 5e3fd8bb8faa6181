// Pure rules of the phone panel's sessions: one per document type, the pages
// each has received, and the names the pages are attached under.

import { buildDocumentFileName, getFileName, isStoredPath } from "@/lib/documents/documentFileUtils";
import type { DocumentConfig } from "@/lib/types/documentConfig";

export type MobileSessionStatus = "PENDING" | "UPLOADED" | "COMPLETED";

/** A page received from the phone. */
export interface MobilePage {
  /** The page's id on the server. */
  id: string;
  /** Its stored path. */
  path: string;
  /** Its address with a "?v=" time mark, or a local address of an edited picture. */
  resolvedUrl?: string;
}

export interface MobileSession {
  id: string;
  status: MobileSessionStatus;
  pages: readonly MobilePage[];
}

/** The sessions of the panel by document type, in the order they were made. */
export type MobileSessions = ReadonlyMap<string, MobileSession>;

/** The status of a session that is not completed, from its pages. */
export const statusOfPages = (pages: readonly MobilePage[]): MobileSessionStatus => (pages.length > 0 ? "UPLOADED" : "PENDING");

/** A new session (no pages), unless the type already has one. */
export function withNewSession(sessions: MobileSessions, type: string, id: string): MobileSessions {
  if (sessions.has(type)) return sessions;
  return new Map(sessions).set(type, { id, status: "PENDING", pages: [] });
}

/** The session of `type`, when it is still the session `id`, changed by `change`. */
function changeSession(
  sessions: MobileSessions,
  type: string,
  id: string,
  change: (session: MobileSession) => MobileSession,
): MobileSessions {
  const session = sessions.get(type);
  if (!session || session.id !== id) return sessions;
  return new Map(sessions).set(type, change(session));
}

/** The pages the server lists now; a completed session stays completed. */
export function withPages(sessions: MobileSessions, type: string, id: string, pages: readonly MobilePage[]) {
  return changeSession(sessions, type, id, (session) =>
    session.status === "COMPLETED" ? session : { ...session, pages, status: statusOfPages(pages) },
  );
}

/** Without the page `pageId`. */
export function withoutPage(sessions: MobileSessions, type: string, id: string, pageId: string) {
  return changeSession(sessions, type, id, (session) => {
    const pages = session.pages.filter((page) => page.id !== pageId);
    return { ...session, pages, status: session.status === "COMPLETED" ? session.status : statusOfPages(pages) };
  });
}

/** With the page `pageId` shown from `resolvedUrl`. */
export function withPageAddress(sessions: MobileSessions, type: string, id: string, pageId: string, resolvedUrl?: string) {
  return changeSession(sessions, type, id, (session) => ({
    ...session,
    pages: session.pages.map((page) => (page.id === pageId ? { ...page, resolvedUrl } : page)),
  }));
}

/** With the page `pageId` held at the stored path `path`. */
export function withPagePath(sessions: MobileSessions, type: string, id: string, pageId: string, path: string) {
  return changeSession(sessions, type, id, (session) => ({
    ...session,
    pages: session.pages.map((page) => (page.id === pageId ? { ...page, path } : page)),
  }));
}

/**
 * The new stored path that the answer to a page's replacement gives the page
 * (the server stores a picture of another kind, an edited GIF sent back as
 * PNG, under a name of that kind), else null: the page keeps its path.
 */
export function replacedPagePath(answer: unknown, page: MobilePage): string | null {
  if (typeof answer !== "object" || answer === null) return null;
  const { id, filePath } = answer as { id?: unknown; filePath?: unknown };
  if (id !== page.id || typeof filePath !== "string" || !isStoredPath(filePath)) return null;
  return filePath === page.path ? null : filePath;
}

/** Completed: no pages left. */
export const withCompleted = (sessions: MobileSessions, type: string, id: string) =>
  changeSession(sessions, type, id, (session) => ({ ...session, status: "COMPLETED", pages: [] }));

/** The type whose session has the id, if any. */
export function typeOfSession(sessions: MobileSessions, id: unknown): string | null {
  for (const [type, session] of sessions) if (session.id === id) return type;
  return null;
}

/** True while any session holds pages not yet attached. */
export function hasPendingPages(sessions: MobileSessions): boolean {
  for (const session of sessions.values()) if (session.status !== "COMPLETED" && session.pages.length > 0) return true;
  return false;
}

/** Every received page, types in the order given and pages in order. */
export function receivedPages(sessions: MobileSessions, types: readonly string[]) {
  return types.flatMap((type) => (sessions.get(type)?.pages ?? []).map((page) => ({ type, page })));
}

export interface NamingContext {
  configs: readonly DocumentConfig[];
  recordId?: string | null;
  recordData?: Readonly<Record<string, unknown>> | null;
}

/**
 * The names a type's pages are attached under, in page order: the naming of
 * stored names with the type's configured format, each page numbered among
 * all of them.
 */
export function pageFileNames(type: string, pages: readonly MobilePage[], context: NamingContext, now = new Date()) {
  const config = context.configs.find((candidate) => candidate.documentType === type);
  return pages.map((page, index) =>
    buildDocumentFileName(
      {
        documentType: type,
        namingFormat: config?.namingFormat,
        recordId: context.recordId,
        recordData: context.recordData ?? {},
        originalName: getFileName(page.path) || "image.jpg",
        pageIndex: index + 1,
        pageTotal: pages.length,
      },
      now,
    ),
  );
}

/** "1 document attached", "2 documents attached". */
export const attachedMessage = (count: number) => `${count} ${count === 1 ? "document" : "documents"} attached`;

/** "1 document type failed to attach", "2 document types failed to attach". */
export const failedMessage = (count: number) => `${count} ${count === 1 ? "document type" : "document types"} failed to attach`;

/** How many documents of each type a record holds (its `documents` value, plain paths counting as "GENERIC"). */
export function documentCounts(documents: readonly { type: string }[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const document of documents) counts[document.type] = (counts[document.type] ?? 0) + 1;
  return counts;
}
