// Installer downloads a test holds part way: the next download sends its first
// bytes and then waits until the test lets it go on, so that a test can act
// while a download is under way without depending on how fast it runs. The
// file is opened when the download starts: replacing it meanwhile does not
// change what this download sends.
import { closeSync, createReadStream, fstatSync, openSync } from "node:fs";
import type { IncomingMessage, ServerResponse } from "node:http";

export class HeldDownloads {
  /** Bytes the next download sends before it waits; null when downloads are not held. */
  private holdNextAfter: number | null = null;
  private readonly waiting = new Set<() => void>();

  /** The `/__test/downloads` control: `holdNextAfter` (bytes, or null) and `release` (true lets held downloads go on). */
  control(body: Record<string, unknown>): void {
    if (body.holdNextAfter !== undefined) {
      const bytes = body.holdNextAfter;
      if (bytes !== null && (typeof bytes !== "number" || !Number.isInteger(bytes) || bytes < 0)) {
        throw new Error("holdNextAfter must be a whole number of bytes or null");
      }
      this.holdNextAfter = bytes;
    }
    if (body.release === true) {
      const held = [...this.waiting];
      this.waiting.clear();
      for (const goOn of held) goOn();
    }
  }

  /** Serves the file held part way when a test asked for it; false when the download is not held. */
  serve(req: IncomingMessage, res: ServerResponse, path: string, contentType: string): boolean {
    if (this.holdNextAfter === null || req.method !== "GET") return false;
    const after = this.holdNextAfter;
    this.holdNextAfter = null;
    const fd = openSync(path, "r");
    let open = true;
    const closeFile = () => {
      if (open) closeSync(fd);
      open = false;
    };
    const size = fstatSync(fd).size;
    const sentFirst = Math.min(after, size);
    res.writeHead(200, { "Content-Type": contentType, "Content-Length": size });
    const goOn = () => {
      if (res.destroyed) return closeFile();
      open = false; // the stream closes the file when it ends
      createReadStream("", { fd, start: sentFirst, autoClose: true })
        .on("error", () => res.destroy())
        .pipe(res);
    };
    res.on("close", () => {
      if (this.waiting.delete(goOn)) closeFile();
    });
    if (sentFirst === 0) {
      this.waiting.add(goOn);
      return true;
    }
    createReadStream("", { fd, start: 0, end: sentFirst - 1, autoClose: false })
      .on("error", () => res.destroy())
      .on("end", () => {
        if (res.destroyed) closeFile();
        else this.waiting.add(goOn);
      })
      .pipe(res, { end: false });
    return true;
  }
}
