// Documents of the records: socket uploads, attaching and removing, and the
// phone upload sessions (their HTTP side is in http.ts).
import { randomUUID } from "node:crypto";
import { signedIn, type CommandTable, type UserContext } from "../context.ts";
import { confinedPath, contentTypeOf } from "../files.ts";
import type { Params } from "../params.ts";
import { conflict, invalidParams, notFound } from "../protocol.ts";
import { changeRecord, requireRecord } from "../records/commands.ts";
import {
  announce,
  diffOf,
  documentsFootprint,
  newBatchId,
  registerActionUndo,
  stamp,
  type Direction,
} from "../records/history.ts";
import { documentList, findRecord, kindNamed, recordsOf, type DocumentRef, type RecordKind } from "../records/kinds.ts";
import type { AuditEntry, BankRecord, Store, UploadSession } from "../store.ts";

/** A file name from a client as it is remembered: without control characters, trimmed, at most 255 characters. */
const readableName = (name: string) => [...name.replace(/\p{Cc}/gu, "").trim()].slice(0, 255).join("").trim();

/**
 * Remembers what is known of a newly stored file: the name it came with (without
 * control characters; the stored name when it came with none) and the content
 * type it is served with.
 */
export function noteFile(store: Store, path: string, originalName: string, size: number, now: Date): void {
  const name = readableName(originalName) || (path.split("/").pop() ?? path);
  store.data.files[path] = { originalName: name, mimeType: contentTypeOf(path), size, uploadedAt: now.toISOString() };
  store.changed();
}

const documentsOf = (record: BankRecord) => documentList(record.documents);

function attach(ctx: UserContext, kind: RecordKind, record: BankRecord, files: DocumentRef[], batchId: string) {
  const documents = documentsOf(record);
  for (const file of files) if (!documents.some((d) => d.path === file.path)) documents.push(file);
  return changeRecord(ctx, kind, record, { documents }, "DOCUMENT_ADD", batchId);
}

/** A stored path named by the client: a text that stays inside the storage folder. */
function storedPath(ctx: UserContext, p: Params, key: string): string {
  const path = p.str(key);
  if (confinedPath(ctx.backend.files.root, path) === null || path.includes("\\")) {
    throw invalidParams(`${key} must be a stored file path`);
  }
  return path;
}

/** The type a document is attached under; a blank one reads "GENERIC", as a bare path in `documents` does. */
function documentType(p: Params): string {
  return p.str("documentType").trim() || "GENERIC";
}

/** Puts `newPath` where `oldPath` is, keeping the order; any other place `newPath` held goes. */
function replaceIn(documents: DocumentRef[], oldPath: string, newPath: string, type: string) {
  const index = documents.findIndex((d) => d.path === oldPath);
  if (index < 0) throw notFound("The document is not attached to this record");
  return documents.flatMap((d, i) => (i === index ? [{ path: newPath, type }] : d.path === newPath ? [] : [d]));
}

// Undo and redo of a replacement swap back only that document, whatever else
// changed on the record meanwhile; they are refused when the document they
// would swap out is no longer attached (replaced again, or removed).
const REPLACED = "DOCUMENT_REPLACE";

function replacementOf(ctx: UserContext, entry: AuditEntry, direction: Direction) {
  const kind = kindNamed(entry.entityType);
  const record = findRecord(ctx.store, kind, entry.entityId);
  const cannot = direction === "undo" ? "Cannot undo" : "Cannot redo";
  if (!record) throw conflict(`${cannot}: the ${kind.label.toLowerCase()} no longer exists`);
  if (!entry.replacement) throw conflict(`${cannot}: the replacement was not recorded`);
  const { from, to } = entry.replacement;
  const [out, back] = direction === "undo" ? [to, from] : [from, to];
  if (!documentsOf(record).some((d) => d.path === out.path)) {
    throw conflict(`${cannot}: the document is no longer attached to this record`);
  }
  return { kind, record, out, back };
}

registerActionUndo(REPLACED, {
  check(ctx, entry, direction) {
    replacementOf(ctx, entry, direction);
  },
  // Of the record's documents, only the two the replacement swapped: it left the new one, its undo the old one.
  footprint(ctx, entry, direction) {
    const { record } = replacementOf(ctx, entry, direction);
    const { from, to } = entry.replacement!;
    return { item: record, footprint: documentsFootprint([from.path, to.path], [direction === "undo" ? to : from]) };
  },
  apply(ctx, entry, direction) {
    const { kind, record, out, back } = replacementOf(ctx, entry, direction);
    const documents = replaceIn(documentsOf(record), out.path, back.path, back.type);
    const diff = diffOf(record, { documents });
    record.documents = documents;
    stamp(ctx, record, false);
    announce(ctx, kind, "update", record);
    return { record, diff };
  },
});

/**
 * The bytes of a file sent as a list of byte values. A list longer than
 * `limit.bytes` is refused with `limit.message` before its values are read.
 */
export function readFileData(value: unknown, limit?: { bytes: number; message: string }): Uint8Array {
  if (!Array.isArray(value)) throw invalidParams("fileData must be a list of byte values");
  if (limit && value.length > limit.bytes) throw invalidParams(limit.message);
  const bytes = new Uint8Array(value.length);
  for (let i = 0; i < value.length; i++) {
    const byte = value[i];
    if (typeof byte !== "number" || !Number.isInteger(byte) || byte < 0 || byte > 255) {
      throw invalidParams("fileData must hold numbers from 0 to 255");
    }
    bytes[i] = byte;
  }
  return bytes;
}

// ---- phone upload sessions -------------------------------------------------

export type SessionState = "open" | "expired" | "closed";

export function findSession(store: Store, id: string): UploadSession | undefined {
  return store.data.uploadSessions.find((s) => s.id === id && s.status !== "CANCELLED");
}

/** Open: accepts pages; expired: past `expiresAt`; closed: completed. */
export function sessionState(session: UploadSession, now: number): SessionState {
  if (session.status === "COMPLETED") return "closed";
  return Date.parse(session.expiresAt) <= now ? "expired" : "open";
}

export function wireSession(session: UploadSession) {
  const { id, status, mainType, subType, recordId, expiresAt } = session;
  return { id, status, mainType, subType, recordId, expiresAt };
}

function requireSession(ctx: UserContext, id: string): UploadSession {
  const session = findSession(ctx.store, id);
  if (!session) throw notFound("Upload session not found");
  return session;
}

/** The metadata of the stored files among `paths`, in the order asked; unknown paths are left out. */
function documentsByPaths(ctx: UserContext, paths: unknown): { path: string; originalName: string; mimeType: string }[] {
  if (!Array.isArray(paths) || paths.some((p) => typeof p !== "string")) throw invalidParams("paths must be a list of texts");
  const known = ctx.store.data.files;
  return [...new Set(paths as string[])]
    .filter((path) => Object.hasOwn(known, path) && typeof ctx.backend.files.resolve(path) === "string")
    .map((path) => ({ path, originalName: known[path].originalName, mimeType: known[path].mimeType }));
}

/** How many recent documents a client may ask for at most. */
const RECENT_DOCUMENTS_MAX = 200;

/**
 * The documents attached to records of one kind, the most recently stored
 * first (files stored together: the later one first; files the server knows
 * nothing of after all others), each stored path once (with the record listed
 * first), files whose bytes are gone left out; at most `limit`.
 */
function recentDocuments(ctx: UserContext, kind: RecordKind, limit: number) {
  const known = ctx.store.data.files;
  const order = new Map(Object.keys(known).map((path, index) => [path, index]));
  const storedAt = (path: string) => (Object.hasOwn(known, path) ? Date.parse(known[path].uploadedAt) || 0 : -1);
  const seen = new Set<string>();
  const found: { record: BankRecord; document: DocumentRef }[] = [];
  for (const record of recordsOf(ctx.store, kind)) {
    for (const document of documentsOf(record)) {
      if (seen.has(document.path)) continue;
      seen.add(document.path);
      found.push({ record, document });
    }
  }
  found.sort(
    (a, b) =>
      storedAt(b.document.path) - storedAt(a.document.path) ||
      (order.get(b.document.path) ?? -1) - (order.get(a.document.path) ?? -1),
  );
  // The files are looked for on disk only until the limit is reached.
  const listed = [];
  for (const entry of found) {
    if (listed.length >= limit) break;
    if (typeof ctx.backend.files.resolve(entry.document.path) === "string") listed.push(entry);
  }
  return listed.map(({ record, document }) => {
    const info = Object.hasOwn(known, document.path) ? known[document.path] : undefined;
    return {
      id: `${record.id}:${document.path}`,
      filePath: document.path,
      docType: document.type,
      entityId: record.id,
      ...(info ? { originalName: info.originalName, mimeType: info.mimeType } : {}),
      fileSize: info?.size ?? 0,
    };
  });
}

export const documentCommands: CommandTable = {
  upload_file: signedIn(async (p, ctx) => {
    const name = p.str("fileName");
    const bytes = readFileData(p.raw.fileData);
    const path = await ctx.backend.files.saveBytes(name, bytes);
    noteFile(ctx.store, path, name, bytes.byteLength, ctx.now());
    return path;
  }),

  get_documents_by_paths: signedIn((p, ctx) => documentsByPaths(ctx, p.raw.paths)),

  get_recent_documents: signedIn((p, ctx) => {
    const kind = kindNamed(p.raw.entityType);
    const limit = p.optInt("limit", 50);
    if (limit < 1 || limit > RECENT_DOCUMENTS_MAX) throw invalidParams(`limit must be from 1 to ${RECENT_DOCUMENTS_MAX}`);
    return recentDocuments(ctx, kind, limit);
  }),

  attach_document_to_record: signedIn((p, ctx) => {
    const kind = kindNamed(p.raw.entityType);
    const record = requireRecord(ctx, kind, p.id("id"));
    const file = { path: storedPath(ctx, p, "filePath"), type: documentType(p) };
    return attach(ctx, kind, record, [file], p.optStr("batchId") ?? newBatchId());
  }),

  // Swaps one document of a record for another in its place (an edited page, a new scan).
  replace_document: signedIn((p, ctx) => {
    const kind = kindNamed(p.raw.entityType);
    const record = requireRecord(ctx, kind, p.id("id"));
    const oldPath = p.str("oldFilePath");
    const to = { path: storedPath(ctx, p, "newFilePath"), type: documentType(p) };
    const current = documentsOf(record);
    const documents = replaceIn(current, oldPath, to.path, to.type);
    const from = current.find((d) => d.path === oldPath)!;
    changeRecord(ctx, kind, record, { documents }, "UPDATE", p.optStr("batchId") ?? newBatchId(), {
      undoAs: REPLACED,
      replacement: { from, to },
    });
    return null;
  }),

  delete_attachment: signedIn((p, ctx) => {
    const kind = kindNamed(p.raw.entityType);
    const record = requireRecord(ctx, kind, p.id("id"));
    const filePath = p.str("filePath");
    const documents = documentsOf(record).filter((d) => d.path !== filePath);
    return changeRecord(ctx, kind, record, { documents }, "UPDATE", p.optStr("batchId") ?? newBatchId());
  }),

  create_mobile_upload_session: signedIn((p, ctx) => {
    const kind = kindNamed(p.raw.mainType);
    const now = ctx.now();
    const session: UploadSession = {
      id: randomUUID(),
      mainType: kind.entityType,
      subType: p.str("subType"),
      recordId: p.optStr("recordId"),
      status: "PENDING",
      createdAt: now.toISOString(),
      expiresAt: new Date(now.getTime() + ctx.backend.uploadSessionTtlMs).toISOString(),
      pages: [],
    };
    ctx.store.data.uploadSessions.push(session);
    ctx.store.changed();
    return wireSession(session);
  }),

  get_mobile_upload_session: signedIn((p, ctx) => wireSession(requireSession(ctx, p.id("sessionId")))),

  get_mobile_upload_files: signedIn((p, ctx) => requireSession(ctx, p.id("sessionId")).pages),

  delete_mobile_upload_file: signedIn((p, ctx) => {
    const fileId = p.id("fileId");
    const session = ctx.store.data.uploadSessions.find((s) => s.pages.some((page) => page.id === fileId));
    if (!session) throw notFound("Uploaded page not found");
    session.pages = session.pages.filter((page) => page.id !== fileId);
    if (session.pages.length === 0 && session.status === "UPLOADED") session.status = "PENDING";
    ctx.store.changed();
    return null;
  }),

  cancel_mobile_upload_session: signedIn((p, ctx) => {
    const session = requireSession(ctx, p.id("sessionId"));
    session.status = "CANCELLED";
    session.pages = [];
    ctx.store.changed();
    return null;
  }),

  // Attaches the pages, in order, to the session's record (when it has one and it still exists),
  // each remembered under the name the client gives it.
  complete_mobile_upload: signedIn((p, ctx) => {
    const session = requireSession(ctx, p.id("sessionId"));
    const names = p.raw.fileNames ?? [];
    if (!Array.isArray(names) || names.some((n) => typeof n !== "string")) {
      throw invalidParams("fileNames must be a list of texts");
    }
    session.pages.forEach((page, index) => {
      const info = ctx.store.data.files[page.filePath];
      const name = readableName(names[index] ?? "");
      if (info && name) info.originalName = name;
    });
    const kind = kindNamed(session.mainType);
    const files = session.pages.map((page) => ({ path: page.filePath, type: session.subType }));
    const record = session.recordId ? findRecord(ctx.store, kind, session.recordId) : undefined;
    if (record && files.length > 0) attach(ctx, kind, record, files, newBatchId());
    session.status = "COMPLETED";
    session.pages = [];
    ctx.store.changed();
    return null;
  }),
};
