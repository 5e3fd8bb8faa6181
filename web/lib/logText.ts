// Text from the server or the native side going into a log line: on one line,
// control characters escaped, and cut.

import { formatError } from "@/lib/api";

const MAX_LOG_CHARS = 300;

export function forLog(value: unknown): string {
  const escaped = formatError(value).replace(
    /[\u0000-\u001f\u007f-\u009f]/g,
    (char) => `\\u${char.charCodeAt(0).toString(16).padStart(4, "0")}`,
  );
  const chars = Array.from(escaped);
  return chars.length <= MAX_LOG_CHARS ? escaped : `${chars.slice(0, MAX_LOG_CHARS).join("")}…`;
}
