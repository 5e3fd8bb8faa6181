// The documents commands as the documents benchmark sees them: metadata of
// every path after a server's round trip, counted.

import { counts, META_REPLY_MS } from "./bench";

export async function getDocumentsByPaths(paths: string[]) {
  counts.metaRequests++;
  counts.metaPaths += paths.length;
  await new Promise((resolve) => setTimeout(resolve, META_REPLY_MS));
  return paths.map((path) => ({
    path,
    originalName: path.slice(path.lastIndexOf("/") + 1),
    mimeType: path.endsWith(".pdf") ? "application/pdf" : "image/png",
  }));
}
