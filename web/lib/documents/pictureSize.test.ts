import { describe, expect, it } from "vitest";
import { pictureSize } from "./pictureSize";

const bytes = (...parts: (number[] | string)[]) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === "string" ? [...part].map((c) => c.charCodeAt(0)) : part)));
const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const be16 = (n: number) => [(n >> 8) & 255, n & 255];
const le16 = (n: number) => [n & 255, (n >> 8) & 255];
const le24 = (n: number) => [n & 255, (n >> 8) & 255, (n >> 16) & 255];
const le32 = (n: number) => [...le16(n & 0xffff), ...le16(n >>> 16)];

const PNG = bytes([0x89], "PNG", [13, 10, 26, 10], be32(13), "IHDR", be32(12000), be32(9000), [8, 6, 0, 0, 0]);
// A JPEG whose frame follows an APP1 (EXIF) segment and a fill byte.
const JPEG = bytes([0xff, 0xd8], [0xff, 0xe1], be16(6), "Exif", [0xff, 0xff, 0xc2], be16(17), [8], be16(3000), be16(4000), [3]);
const GIF = bytes("GIF89a", le16(640), le16(480), [0, 0, 0]);
const WEBP_X = bytes("RIFF", le32(30), "WEBP", "VP8X", le32(10), [0, 0, 0, 0], le24(1919), le24(1079));
const WEBP_LOSSLESS = bytes("RIFF", le32(30), "WEBP", "VP8L", le32(10), [0x2f], le32((99 << 14) | 199), [0, 0, 0, 0]);
const WEBP_LOSSY = bytes("RIFF", le32(30), "WEBP", "VP8 ", le32(10), [0, 0, 0, 0x9d, 0x01, 0x2a], le16(800), le16(600));
const BMP = bytes("BM", new Array(16).fill(0), le32(300), le32(-200 >>> 0));

describe("pictureSize", () => {
  it.each([
    ["a PNG", PNG, { width: 12000, height: 9000 }],
    ["a progressive JPEG after its EXIF block", JPEG, { width: 4000, height: 3000 }],
    ["a GIF", GIF, { width: 640, height: 480 }],
    ["an extended WebP", WEBP_X, { width: 1920, height: 1080 }],
    ["a lossless WebP", WEBP_LOSSLESS, { width: 200, height: 100 }],
    ["a lossy WebP", WEBP_LOSSY, { width: 800, height: 600 }],
    ["a BMP stored top-down", BMP, { width: 300, height: 200 }],
  ])("reads the size of %s from its header", (_case, file, size) => {
    expect(pictureSize(file)).toEqual(size);
  });

  it.each([
    ["a PDF", bytes("%PDF-1.7")],
    ["an empty file", bytes()],
    ["a PNG cut inside its header", PNG.subarray(0, 20)],
    ["a JPEG cut before its frame", JPEG.subarray(0, 12)],
    ["a JPEG with a broken segment", bytes([0xff, 0xd8], [0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0])],
  ])("tells no size for %s", (_case, file) => {
    expect(pictureSize(file)).toBeNull();
  });
});
