// What a phone may upload: a picture or a PDF, told by the first bytes of the
// file and not by the name or type the phone declares.
import { extname } from "node:path";
import { PassThrough, type Readable } from "node:stream";

export interface UploadKind {
  kind: "image" | "pdf";
  /** The extension a stored file of this kind ends with. */
  extension: string;
  /** Other extensions that name the same kind. */
  aliases: readonly string[];
}

const ascii = (text: string) => Buffer.from(text, "latin1");

interface Signature {
  /** Bytes expected at `offset`. */
  parts: readonly { offset: number; bytes: Buffer }[];
  kind: UploadKind;
}

const SIGNATURES: readonly Signature[] = [
  {
    parts: [{ offset: 0, bytes: Buffer.from([0xff, 0xd8, 0xff]) }],
    kind: { kind: "image", extension: ".jpg", aliases: [".jpeg", ".jpe"] },
  },
  {
    parts: [{ offset: 0, bytes: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]) }],
    kind: { kind: "image", extension: ".png", aliases: [] },
  },
  { parts: [{ offset: 0, bytes: ascii("GIF87a") }], kind: { kind: "image", extension: ".gif", aliases: [] } },
  { parts: [{ offset: 0, bytes: ascii("GIF89a") }], kind: { kind: "image", extension: ".gif", aliases: [] } },
  {
    parts: [
      { offset: 0, bytes: ascii("RIFF") },
      { offset: 8, bytes: ascii("WEBP") },
    ],
    kind: { kind: "image", extension: ".webp", aliases: [] },
  },
  { parts: [{ offset: 0, bytes: ascii("BM") }], kind: { kind: "image", extension: ".bmp", aliases: [] } },
  { parts: [{ offset: 0, bytes: ascii("%PDF-") }], kind: { kind: "pdf", extension: ".pdf", aliases: [] } },
];

/** The bytes that `uploadKindOf` needs to see. */
export const SIGNATURE_BYTES = 12;

/** The kind of a file from its first bytes, or null when it is neither a picture the interface shows nor a PDF. */
export function uploadKindOf(head: Buffer): UploadKind | null {
  const match = SIGNATURES.find((signature) =>
    signature.parts.every(({ offset, bytes }) => head.subarray(offset, offset + bytes.length).equals(bytes)),
  );
  return match?.kind ?? null;
}

/** Whether the name's extension (any case) names the kind. */
function namesKind(name: string, kind: UploadKind): boolean {
  const extension = extname(name).toLowerCase();
  return extension === kind.extension || kind.aliases.includes(extension);
}

/** The name with the extension of its kind: kept when it already names that kind, else added. */
export function nameForKind(name: string, kind: UploadKind): string {
  return namesKind(name, kind) ? name : `${name}${kind.extension}`;
}

/**
 * Reads the first `size` bytes of `source` (fewer when it is shorter) and
 * gives them with a stream of the whole content, those bytes included.
 */
export function readHead(source: Readable, size = SIGNATURE_BYTES): Promise<{ head: Buffer; body: Readable }> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let length = 0;
    let settled = false;
    const body = new PassThrough();
    const settle = (ended: boolean) => {
      settled = true;
      source.off("data", onData);
      source.off("end", onEnd);
      const head = Buffer.concat(chunks);
      if (ended) body.end(head);
      else {
        source.pause();
        body.write(head);
        source.pipe(body);
        source.resume();
      }
      resolve({ head: head.subarray(0, size), body });
    };
    const onData = (chunk: Buffer) => {
      chunks.push(chunk);
      length += chunk.length;
      if (length >= size) settle(false);
    };
    const onEnd = () => settle(true);
    source.on("data", onData);
    source.on("end", onEnd);
    source.once("error", (error) => (settled ? body.destroy(error) : reject(error)));
  });
}

/** The name with the extension of its kind in place of its own: kept when it already names that kind. */
export function renamedForKind(name: string, kind: UploadKind): string {
  return namesKind(name, kind) ? name : `${name.slice(0, name.length - extname(name).length)}${kind.extension}`;
}
