import { describe, expect, it } from "vitest";
import { askedImageType, encodedImageType, savedImageName, savedPicture } from "./savedPicture";

describe("the type asked of the engine", () => {
  it.each([
    ["photo.jpg", "image/png", "image/jpeg"],
    ["photo.JPEG", "", "image/jpeg"],
    ["photo.png", "image/jpeg", "image/png"],
    ["photo.webp", "image/jpeg", "image/webp"],
    ["anim.gif", "image/png", "image/gif"],
    ["scan.bmp", "image/bmp", "image/bmp"],
    ["scan.tiff", "image/png", "image/png"],
    ["scan.pdf", "image/png", "image/png"],
    ["scan", "", "image/jpeg"],
  ])("%s picked as %j asks for %s", (name, picked, expected) =>
    expect(askedImageType(name, { name: "picked", type: picked })).toBe(expected),
  );

  it("follows the picked file's name when the typed one is emptied", () =>
    expect(askedImageType("  ", { name: "anim.gif", type: "" })).toBe("image/gif"));
});

describe("the type an encoding is kept as", () => {
  it.each([
    ["JPEG written as asked", "image/jpeg", "image/jpeg", "image/jpeg"],
    ["PNG written as asked", "image/png", "image/png", "image/png"],
    ["WebP where the engine writes it", "image/webp", "image/webp", "image/webp"],
    ["WebP where the engine writes PNG instead", "image/webp", "image/png", "image/png"],
    ["GIF, which engines write as PNG", "image/gif", "image/png", "image/png"],
    ["BMP written as PNG", "image/bmp", "image/png", "image/png"],
    ["BMP the engine cannot write at all", "image/bmp", null, "image/png"],
    ["JPEG the engine failed to write", "image/jpeg", null, "image/png"],
    ["a type the documents have no extension for, though written", "image/tiff", "image/tiff", "image/png"],
    ["a type that is no picture", "application/pdf", "application/pdf", "image/png"],
  ])("%s", (_case, asked, written, expected) => expect(encodedImageType(asked, written)).toBe(expected));
});

describe("the saved name", () => {
  it.each([
    ["a name with its type's extension is kept", "cheque.png", "voucher.jpg", "image/png", "cheque.png"],
    ["either extension of JPEG is kept, in any case", "cheque.JPEG", "voucher.png", "image/jpeg", "cheque.JPEG"],
    ["another picture type's extension is replaced", "cheque.webp", "voucher.jpg", "image/jpeg", "cheque.jpg"],
    ["a GIF's extension is replaced by PNG's", "scan.gif", "scan.gif", "image/png", "scan.png"],
    ["a BMP's extension too", "scan.BMP", "scan.bmp", "image/png", "scan.png"],
    ["a PDF's extension too", "scan.pdf", "scan.jpg", "image/jpeg", "scan.jpg"],
    ["a name without extension gets the saved type's", "cheque", "voucher.jpg", "image/jpeg", "cheque.jpg"],
    [
      "an ending that names no type keeps it and gets the type's",
      "Invoice no.5",
      "voucher.jpg",
      "image/jpeg",
      "Invoice no.5.jpg",
    ],
    ["a name ending in a dot gets it too", "cheque.", "voucher.png", "image/png", "cheque.png"],
    ["a dot only in a folder does not count", "scans.2026/cheque", "voucher.png", "image/png", "scans.2026/cheque.png"],
    ["the extension is replaced after a folder", "scans/cheque.gif", "voucher.gif", "image/png", "scans/cheque.png"],
    ["blanks around the name go", "  cheque.png ", "voucher.png", "image/png", "cheque.png"],
    ["an emptied name keeps the original's", "   ", "voucher.jpg", "image/jpeg", "voucher.jpg"],
    ["an emptied name takes the saved type's extension", "   ", "voucher.gif", "image/png", "voucher.png"],
  ])("%s", (_case, typed, original, type, expected) => expect(savedImageName(typed, original, type)).toBe(expected));
});

// From the name in the Filename field, the picked file and what the engine wrote when asked, to the saved name and
// type: the name's extension, the type and the bytes always agree.
describe("the saved picture", () => {
  it.each([
    ["a JPEG stays a JPEG", "receipt.jpg", ["receipt.jpg", "image/jpeg"], "image/jpeg", ["receipt.jpg", "image/jpeg"]],
    ["a PNG stays a PNG", "receipt.png", ["receipt.png", "image/png"], "image/png", ["receipt.png", "image/png"]],
    [
      "a WebP the engine writes stays a WebP",
      "scan.webp",
      ["scan.webp", "image/webp"],
      "image/webp",
      ["scan.webp", "image/webp"],
    ],
    [
      "a WebP the engine writes as PNG is a PNG",
      "scan.webp",
      ["scan.webp", "image/webp"],
      "image/png",
      ["scan.png", "image/png"],
    ],
    ["a GIF written as PNG is a PNG", "scan.gif", ["scan.gif", "image/gif"], "image/png", ["scan.png", "image/png"]],
    ["a BMP written as PNG is a PNG", "scan.bmp", ["scan.bmp", "image/bmp"], "image/png", ["scan.png", "image/png"]],
    ["a BMP the engine could not write, then PNG", "scan.bmp", ["scan.bmp", "image/bmp"], null, ["scan.png", "image/png"]],
    [
      "a JPEG renamed .png is encoded as PNG",
      "photo.png",
      ["photo.jpg", "image/jpeg"],
      "image/png",
      ["photo.png", "image/png"],
    ],
    [
      "a PNG renamed .jpg is encoded as JPEG",
      "photo.jpg",
      ["photo.png", "image/png"],
      "image/jpeg",
      ["photo.jpg", "image/jpeg"],
    ],
    ["a JPEG renamed .gif becomes a PNG", "photo.gif", ["photo.jpg", "image/jpeg"], "image/png", ["photo.png", "image/png"]],
    [
      "a JPEG renamed .bmp stays a JPEG, named so",
      "photo.bmp",
      ["photo.jpg", "image/jpeg"],
      "image/jpeg",
      ["photo.jpg", "image/jpeg"],
    ],
    ["a file of no type is a JPEG", "scan", ["scan", ""], "image/jpeg", ["scan.jpg", "image/jpeg"]],
  ])("%s", (_case, typed, [name, type], written, [savedName, savedType]) =>
    expect(savedPicture(typed, { name, type }, written)).toEqual({ name: savedName, type: savedType }),
  );
});
