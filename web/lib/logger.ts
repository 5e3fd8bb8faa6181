// The web interface's log. Every line goes into the native log through
// `log_message`; only when that call fails is it written to the console.
//
// Callers pass the module's tag in the message ("[WSClient] ..."). Never pass
// the parameters of a server command: some carry secrets.

import { invoke } from "./bridge";

export type LogLevel = "info" | "warn" | "error" | "debug";

/** How many causes of an error are followed, so that a cycle of causes ends. */
const MAX_CAUSES = 5;

const firstLine = (text: string) => text.split("\n", 1)[0];

/** The error as the first line of a stack names it: "Name: message", or the name alone. */
function errorHeading(error: Error): string {
  const name = error.name || "Error";
  return error.message ? `${name}: ${error.message}` : name;
}

/**
 * Whether the stack already begins with the error's message, as the stacks of
 * some engines do. Those of this web view hold code locations only.
 */
function stackNamesError(stack: string, error: Error): boolean {
  if (stack.startsWith(errorHeading(error))) return true;
  // A name given after the stack was taken ("Error: x" for a "SaveError").
  return error.message !== "" && /^\S+: /.test(stack) && firstLine(stack).endsWith(`: ${firstLine(error.message)}`);
}

/** An error as its message, then its stack, then each cause it carries. */
function errorText(error: Error, causes: number): string {
  const heading = errorHeading(error);
  const stack = typeof error.stack === "string" ? error.stack.trimEnd() : "";
  let text: string;
  if (stack === "") text = error.message || heading;
  else text = stackNamesError(stack, error) ? stack : `${heading}\n${stack}`;
  const cause: unknown = error.cause;
  if (cause !== undefined && cause !== error) {
    text +=
      causes < MAX_CAUSES
        ? `\nCaused by: ${cause instanceof Error ? errorText(cause, causes + 1) : valueText(cause)}`
        : "\nCaused by: …";
  }
  return text;
}

function valueText(value: unknown): string {
  if (value instanceof Error) return errorText(value, 0);
  if (value === null || typeof value === "object") {
    try {
      const json = JSON.stringify(value);
      if (json !== undefined) return json;
    } catch {
      // Cyclic or otherwise not serialisable: fall back to the plain form.
    }
  }
  return String(value);
}

/** The message, then each further value as text, joined by single blanks. */
export function formatLogLine(message: string, values: readonly unknown[]): string {
  if (values.length === 0) return message;
  return [message, ...values.map(valueText)].join(" ");
}

function consoleFallback(level: LogLevel, text: string): void {
  const line = `[log_message failed] ${text}`;
  try {
    if (level === "error") console.error(line);
    else if (level === "warn") console.warn(line);
    else if (level === "debug") console.debug(line);
    else console.info(line);
  } catch {
    // Nothing left to report to.
  }
}

function write(level: LogLevel, message: string, values: unknown[]): void {
  let text: string;
  try {
    text = formatLogLine(String(message), values);
  } catch {
    text = String(message);
  }
  try {
    invoke("log_message", { level, message: text }).catch(() => consoleFallback(level, text));
  } catch {
    consoleFallback(level, text);
  }
}

export const logger = {
  info: (message: string, ...values: unknown[]): void => write("info", message, values),
  warn: (message: string, ...values: unknown[]): void => write("warn", message, values),
  error: (message: string, ...values: unknown[]): void => write("error", message, values),
  debug: (message: string, ...values: unknown[]): void => write("debug", message, values),
};

export type Logger = typeof logger;
