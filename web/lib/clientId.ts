// The id of this page load. The command layer adds it as `client_id` to every
// call; the server echoes it in the `DATA_CHANGED` pushes a call causes, so a
// page can tell its own changes from everyone else's.

function randomText(length: number): string {
  const alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  let text = "";
  for (let i = 0; i < length; i++) text += alphabet[Math.floor(Math.random() * alphabet.length)];
  return text;
}

/** A random UUID v4 when the web view offers one, else 32 random letters and digits. */
export function makeClientId(source: { randomUUID?: () => string } | null = globalThis.crypto ?? null): string {
  if (source && typeof source.randomUUID === "function") {
    try {
      return source.randomUUID().toLowerCase();
    } catch {
      // Some web views only offer it in secure contexts; fall through.
    }
  }
  return randomText(32);
}

export const CLIENT_ID: string = makeClientId();
