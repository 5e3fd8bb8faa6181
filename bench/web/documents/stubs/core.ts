// The command layer's failure text, without its socket, for the documents benchmark.

export function formatError(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
