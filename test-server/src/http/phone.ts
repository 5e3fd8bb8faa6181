// The phone's side of a mobile upload session: reading the session while it
// takes pages, and receiving a page (a new one, or a picture replacing one).
import { randomUUID } from "node:crypto";
import { statSync } from "node:fs";
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Readable } from "node:stream";
import type { Backend } from "../backend.ts";
import { findSession, noteFile, sessionState, wireSession } from "../commands/documents.ts";
import { kindNamed } from "../records/kinds.ts";
import { nameForKind, readHead, renamedForKind, uploadKindOf, type UploadKind } from "../uploadKinds.ts";
import { HttpError, decodePath, receiveFile, sendJson } from "./io.ts";

export function phoneEndpoints(backend: Backend, maxPhoneUploadBytes: number) {
  const files = backend.files;

  /**
   * The session a phone addresses while it takes pages: 404 when there is none
   * (or it was cancelled), 410 when it has expired or was completed.
   */
  function openSession(rawId: string) {
    const session = findSession(backend.store, decodePath(rawId));
    if (!session) throw new HttpError(404, "Upload session not found");
    const state = sessionState(session, backend.clock());
    if (state === "closed") throw new HttpError(410, "Upload session already completed");
    if (state === "expired") throw new HttpError(410, "Upload session expired");
    return session;
  }

  function phoneSession(res: ServerResponse, rawId: string): void {
    // While it accepts pages the session reads as PENDING, so the same code can be scanned again.
    sendJson(res, 200, { ...wireSession(openSession(rawId)), status: "PENDING" });
  }

  /**
   * Reads the phone's file part, refusing an empty file (400, "The file is
   * empty") and anything whose first bytes are not those of an accepted kind
   * (415, `accepts`), and hands it on with its kind. A refused part is
   * drained so that the form still ends.
   */
  function receivePhoneFile<T>(
    req: IncomingMessage,
    accepts: (kind: UploadKind) => boolean,
    refusal: string,
    store: (name: string, kind: UploadKind, stream: Readable, truncated: () => boolean) => Promise<T>,
  ): Promise<T> {
    // The parser counts a part that reaches its limit as cut, so it is given one byte more: a file of exactly the limit is taken.
    return receiveFile(req, maxPhoneUploadBytes + 1, async (name, stream, truncated) => {
      const { head, body } = await readHead(stream);
      if (head.length === 0) {
        body.resume();
        throw new HttpError(400, "The file is empty");
      }
      const kind = uploadKindOf(head);
      if (!kind || !accepts(kind)) {
        body.resume();
        throw new HttpError(415, refusal);
      }
      return store(name, kind, body, truncated);
    });
  }

  async function phoneUpload(req: IncomingMessage, res: ServerResponse, rawId: string, query: URLSearchParams) {
    const session = openSession(rawId);
    const limit = maxPhoneUploadBytes;
    const fileId = query.get("fileId");
    if (fileId !== null) {
      const pageOf = () => {
        const page = openSession(rawId).pages.find((p) => p.id === fileId);
        if (!page) throw new HttpError(404, "Page not found");
        return page;
      };
      const { filePath } = pageOf();
      const received = await receivePhoneFile(
        req,
        (kind) => kind.kind === "image",
        "Only a picture can replace a page",
        async (_name, kind, stream, truncated) => ({
          kind,
          temporary: await files.receiveReplacement(filePath, stream, truncated, limit),
        }),
      );
      // Looked for again once the picture is in: the session may have ended (its pages attached to the record)
      // or the page gone meanwhile, and another picture may have replaced the page (the later one wins).
      let page;
      try {
        page = pageOf();
      } catch (error) {
        await files.discard(received.temporary);
        throw error;
      }
      // A picture of another kind than the page's file (an edited GIF comes back as PNG) takes the page's
      // name with its own kind's extension, so that its name and the type it is served with say what it is.
      const renamed = renamedForKind(page.filePath, received.kind);
      files.replaceWith(received.temporary, page.filePath, renamed);
      if (renamed !== page.filePath) {
        const info = backend.store.data.files[page.filePath];
        delete backend.store.data.files[page.filePath];
        const name = info ? renamedForKind(info.originalName, received.kind) : "";
        noteFile(backend.store, renamed, name, statSync(files.resolve(renamed) as string).size, new Date(backend.clock()));
        page.filePath = renamed;
      }
      sendJson(res, 200, page);
      return;
    }
    const stored = await receivePhoneFile(
      req,
      () => true,
      "Only photos (JPEG, PNG, GIF, WebP, BMP) or PDF files can be uploaded",
      async (name, kind, stream, truncated) => {
        const shownName = nameForKind(name.trim() || "photo", kind);
        return { path: await files.saveStream(shownName, stream, truncated, limit), name: shownName };
      },
    );
    // The session may have ended while the file was on its way: then nothing is kept.
    if (sessionState(session, backend.clock()) !== "open" || findSession(backend.store, session.id) !== session) {
      await files.remove(stored.path);
      openSession(rawId);
      throw new HttpError(410, "Upload session expired");
    }
    const now = new Date(backend.clock());
    noteFile(backend.store, stored.path, stored.name, statSync(files.resolve(stored.path) as string).size, now);
    const page = { id: randomUUID(), filePath: stored.path };
    session.pages.push(page);
    session.status = "UPLOADED";
    backend.store.changed();
    backend.push("DATA_CHANGED", {
      type: kindNamed(session.mainType).recordType,
      action: "attachment_uploaded",
      session_id: session.id,
      record_id: session.recordId,
      sub_type: session.subType,
      file_path: stored.path,
    });
    sendJson(res, 200, page);
  }

  return { phoneSession, phoneUpload };
}
