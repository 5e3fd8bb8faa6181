// What the documents benchmark counts: metadata requests and their paths, and
// PDF first pages drawn. The page reads it back through `window.velkDocumentsBench`.

export const counts = { metaRequests: 0, metaPaths: 0, pdfRenders: 0, addressLookups: 0 };

/** How long the stand-in server takes to answer a metadata request. */
export const META_REPLY_MS = 20;
