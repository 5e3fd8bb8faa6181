// The benchmark page of statement parsing: reads a statement file handed in
// as base64 with the interface's own reader, as the import dialog does.

import { parseBankStatement } from "@/lib/statements";

function bytesOf(base64: string): Uint8Array {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

let file: { bytes: Uint8Array; name: string } | null = null;

const bench = {
  load(base64: string, name: string) {
    file = { bytes: bytesOf(base64), name };
  },
  /** Parses the loaded file once: the time taken and what it read. */
  parse() {
    if (!file) throw new Error("no statement file loaded");
    const start = performance.now();
    const parsed = parseBankStatement(file.bytes, file.name);
    return { ms: performance.now() - start, rows: parsed.rows.length, skipped: parsed.skippedRows.length };
  },
};

(window as unknown as { velkBench: typeof bench }).velkBench = bench;
