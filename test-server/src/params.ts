// Typed reading of a command's parameters; a wrong or missing value answers
// the command with an "invalid params" error naming the key.
import { invalidParams, isPlainObject } from "./protocol.ts";

export class Params {
  constructor(readonly raw: Record<string, unknown>) {}

  has(key: string): boolean {
    return this.raw[key] !== undefined && this.raw[key] !== null;
  }

  str(key: string): string {
    const value = this.raw[key];
    if (typeof value !== "string") throw invalidParams(`${key} must be a text`);
    return value;
  }

  /** A text, or null when the key is absent, null or empty. */
  optStr(key: string): string | null {
    const value = this.raw[key];
    if (value === undefined || value === null || value === "") return null;
    if (typeof value !== "string") throw invalidParams(`${key} must be a text`);
    return value;
  }

  /** An id: a text, or a number turned into its text. */
  id(key: string): string {
    const value = this.raw[key];
    if (typeof value === "number" && Number.isFinite(value)) return String(value);
    if (typeof value !== "string" || value === "") throw invalidParams(`${key} must be a non-empty text`);
    return value;
  }

  int(key: string): number {
    const value = this.raw[key];
    if (typeof value !== "number" || !Number.isInteger(value)) throw invalidParams(`${key} must be a whole number`);
    return value;
  }

  optInt(key: string, fallback: number): number {
    const value = this.raw[key];
    if (value === undefined || value === null) return fallback;
    return this.int(key);
  }

  bool(key: string, fallback: boolean): boolean {
    const value = this.raw[key];
    if (value === undefined || value === null) return fallback;
    if (typeof value !== "boolean") throw invalidParams(`${key} must be true or false`);
    return value;
  }

  obj(key: string): Record<string, unknown> {
    const value = this.raw[key];
    if (!isPlainObject(value)) throw invalidParams(`${key} must be an object`);
    return value;
  }

  /** A list of ids (texts, numbers turned into texts). */
  ids(key: string): string[] {
    const value = this.raw[key];
    if (!Array.isArray(value)) throw invalidParams(`${key} must be a list`);
    return value.map((item) => {
      if (typeof item === "number" && Number.isFinite(item)) return String(item);
      if (typeof item !== "string" || item === "") throw invalidParams(`${key} must hold non-empty texts`);
      return item;
    });
  }

  /** Nested parameters, e.g. a command's `request` object. */
  nested(key: string): Params {
    return new Params(this.obj(key));
  }
}
