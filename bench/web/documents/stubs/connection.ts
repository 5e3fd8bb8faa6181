// Addresses of stored files for the documents benchmark: images are one small
// picture held in the page, PDFs an address the stand-in renderer knows.

import { counts } from "./bench";

// A 2 by 2 grey PNG.
const PICTURE =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAAAAABX3VL4AAAADklEQVR4nGNoaGhgYGAAAAr8AYF7HVHVAAAAAElFTkSuQmCC";

export async function getFileUrl(path: string): Promise<string> {
  counts.addressLookups++;
  return path.endsWith(".pdf") ? `bench-pdf:${path}` : PICTURE;
}
