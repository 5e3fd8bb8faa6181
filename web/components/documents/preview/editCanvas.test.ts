import { describe, expect, it } from "vitest";
import { encodeCanvas, ENCODE_QUALITY } from "./editCanvas";

/** A canvas whose engine writes, for each asked type, a blob of the type `writes` gives (null: nothing). */
function canvasWriting(writes: (asked: string) => string | null) {
  const asked: string[] = [];
  const blobs: Blob[] = [];
  const canvas = {
    toBlob(done: (blob: Blob | null) => void, type: string, quality: number) {
      expect(quality).toBe(ENCODE_QUALITY);
      asked.push(type);
      const written = writes(type);
      const blob = written === null ? null : new Blob([written], { type: written });
      if (blob) blobs.push(blob);
      setTimeout(() => done(blob));
    },
  } as unknown as HTMLCanvasElement;
  return { canvas, asked, blobs };
}

describe("encoding the edited picture", () => {
  it.each<[string, string, (asked: string) => string | null, string, string[]]>([
    ["a type the engine writes is kept", "image/jpeg", (type) => type, "image/jpeg", ["image/jpeg"]],
    ["no type asked is JPEG", "", (type) => type, "image/jpeg", ["image/jpeg"]],
    ["WebP where the engine writes it", "image/webp", (type) => type, "image/webp", ["image/webp"]],
    ["GIF the engine writes as PNG is kept as that PNG", "image/gif", () => "image/png", "image/png", ["image/gif"]],
    [
      "BMP the engine cannot write is asked again as PNG",
      "image/bmp",
      (type) => (type === "image/png" ? type : null),
      "image/png",
      ["image/bmp", "image/png"],
    ],
    [
      "a type the documents have no name for is asked again as PNG",
      "image/tiff",
      (type) => type,
      "image/png",
      ["image/tiff", "image/png"],
    ],
  ])("%s", async (_case, asked, writes, type, askedOfEngine) => {
    const { canvas, asked: seen, blobs } = canvasWriting(writes);
    const blob = await encodeCanvas(canvas, asked);
    expect(blob.type).toBe(type);
    // The engine's own last result, not a copy relabelled.
    expect(blob).toBe(blobs.at(-1));
    expect(seen).toEqual(askedOfEngine);
  });

  it("fails when the engine writes nothing at all", async () => {
    const { canvas } = canvasWriting(() => null);
    await expect(encodeCanvas(canvas, "image/bmp")).rejects.toThrow("the picture could not be encoded");
  });
});
