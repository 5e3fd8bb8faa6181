// The web interface's log. Every line goes into the native log through
// `log_message`; only when that call fails is it written to the console.
//
// Callers pass the module's tag in the message ("[WSClient] ..."). Never pass
// the parameters of a server command: some carry secrets.

import { invoke } from "./bridge";

export type LogLevel = "info" | "warn" | "error" | "debug";

function valueText(value: unknown): string {
  if (value instanceof Error) return value.stack || value.message;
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
