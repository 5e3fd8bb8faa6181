// What an edited picture is saved as. The editor asks the engine to encode in
// the type the picture's name stands for, but engines write only some types:
// every one JPEG and PNG, some WebP, none GIF; for the others they hand back
// PNG, or nothing at all (BMP in the window's engine). So the type kept is the
// one the engine really wrote, PNG when it wrote none that the documents name,
// and the saved name ends with that type's extension: name, type and bytes
// agree.

import { extensionOfMimeType, getFileKind, mimeTypeOfName } from "@/lib/documents/documentFileUtils";

/** What every engine can write. */
export const FALLBACK_IMAGE_TYPE = "image/png";

/** The picture a save hands on: its name and the MIME type of its bytes. */
export interface SavedPicture {
  name: string;
  type: string;
}

/** The file the editor was given. */
export interface PickedPicture {
  name: string;
  type: string;
}

/** The name a save starts from: the typed one without blanks around it, else the picked file's. */
const nameToSave = (typed: string, originalName: string) => typed.trim() || originalName;

/**
 * The MIME type the editor asks the engine for: the picture type the name's
 * extension stands for (a name typed as "photo.png" asks for PNG), else the
 * picked file's type, else JPEG.
 */
export function askedImageType(typed: string, picked: PickedPicture): string {
  const named = mimeTypeOfName(nameToSave(typed, picked.name));
  return named?.startsWith("image/") ? named : picked.type || "image/jpeg";
}

/**
 * The type an encoding is kept as: the asked type when the engine wrote
 * exactly that and it is a picture type the documents name by extension;
 * otherwise PNG, which the engine wrote instead or is asked for again.
 */
export function encodedImageType(asked: string, written: string | null): string {
  return written === asked && asked.startsWith("image/") && extensionOfMimeType(asked) !== undefined
    ? asked
    : FALLBACK_IMAGE_TYPE;
}

/**
 * The name a picture of `type` is saved under: the typed name (the original's
 * when emptied), ending with an extension of `type`. An extension that names
 * another type ("scan.gif" holding PNG) is replaced; any other ending, or none,
 * gets the type's extension added, so that the file can be shown again.
 */
export function savedImageName(typed: string, originalName: string, type: string): string {
  const name = nameToSave(typed, originalName);
  const base = name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
  const dot = base.lastIndexOf(".");
  const hasExtension = dot > 0 && dot < base.length - 1;
  if (hasExtension && mimeTypeOfName(base) === type) return name;
  const extension = extensionOfMimeType(type) ?? "png";
  const stem = name.slice(0, name.length - base.length + dot);
  if (hasExtension && getFileKind(base) !== "unknown") return `${stem}.${extension}`;
  return dot === base.length - 1 && dot > 0 ? `${name}${extension}` : `${name}.${extension}`;
}

/**
 * The saved picture for a name typed in the editor, the picked file, and the
 * type of what the engine wrote when asked for `askedImageType` (null when it
 * wrote nothing).
 */
export function savedPicture(typed: string, picked: PickedPicture, written: string | null): SavedPicture {
  const type = encodedImageType(askedImageType(typed, picked), written);
  return { type, name: savedImageName(typed, picked.name, type) };
}
