// Checking what the server and the native side answer against the record
// schemas of `../types`. A reply that does not match fails the command with a
// `ReplyShapeError` naming the command, the record (by id, else by position)
// and the field, e.g. "get_bank_payments: record 12, amount: expected number,
// got text"; the same text goes to the log. Nothing is dropped or filled in:
// one bad record fails the whole reply.
//
// The message holds no value from the reply except a record id, cut and
// quoted when it is not a plain id.

import { z } from "zod";
import { logger } from "../logger";

export class ReplyShapeError extends Error {
  override name = "ReplyShapeError";
  constructor(
    readonly command: string,
    message: string,
  ) {
    super(message);
  }
}

/** The longest record id a message repeats. */
const MAX_ID_CHARS = 40;
const PLAIN_ID = /^[\w.:-]+$/;

function idText(id: unknown): string {
  const text = typeof id === "string" || typeof id === "number" ? String(id) : "";
  const cut = text.length > MAX_ID_CHARS ? `${text.slice(0, MAX_ID_CHARS)}…` : text;
  return PLAIN_ID.test(cut) ? cut : JSON.stringify(cut);
}

const TYPE_NAMES: Record<string, string> = { string: "text", array: "list" };
const typeName = (expected: string) => TYPE_NAMES[expected] ?? expected;

function kindOf(value: unknown): string {
  if (value === null) return "null";
  if (value === undefined) return "nothing";
  if (Array.isArray(value)) return "list";
  return typeName(typeof value);
}

function valueAt(root: unknown, path: readonly PropertyKey[]): unknown {
  let value = root;
  for (const key of path) {
    if (typeof value !== "object" || value === null) return undefined;
    value = (value as Record<PropertyKey, unknown>)[key];
  }
  return value;
}

/**
 * The issue to report: for a union one of whose branches matched the value's
 * kind but failed inside it (a list of texts holding a number), that inner
 * issue, with its full path.
 */
function leafIssue(issue: z.core.$ZodIssue): z.core.$ZodIssue {
  if (issue.code !== "invalid_union") return issue;
  const inner = issue.errors.find((branch) => branch.length > 0 && branch.every((i) => i.path.length > 0));
  if (!inner) return issue;
  const leaf = leafIssue(inner[0]);
  return { ...leaf, path: [...issue.path, ...leaf.path] };
}

/** What the value was expected to be; for a union, its kinds joined by "or". */
function expectation(issue: z.core.$ZodIssue): string {
  if (issue.code === "invalid_type") return `expected ${typeName(issue.expected)}`;
  if (issue.code === "invalid_union") {
    const kinds = issue.errors.flatMap((branch) =>
      branch
        .filter((inner) => inner.code === "invalid_type" && inner.path.length === 0)
        .map((inner) => typeName((inner as { expected: string }).expected)),
    );
    if (kinds.length > 0) return `expected ${[...new Set(kinds)].join(" or ")}`;
  }
  return issue.message.replace(/^Invalid (input|option): /, "");
}

/** The text of a reply's first mismatch: command, record, field, what was expected and what came. */
export function describeMismatch(command: string, reply: unknown, issues: readonly z.core.$ZodIssue[]): string {
  const issue = leafIssue(issues[0]);
  let path: readonly PropertyKey[] = issue.path;
  let where = "";
  let record: unknown = reply;
  if (Array.isArray(reply) && typeof path[0] === "number") {
    record = reply[path[0]];
    const id = typeof record === "object" && record !== null ? (record as { id?: unknown }).id : undefined;
    where = id !== undefined && id !== null && id !== "" ? `record ${idText(id)}, ` : `item ${path[0]}, `;
    path = path.slice(1);
  } else if (typeof reply === "object" && reply !== null && !Array.isArray(reply)) {
    const id = (reply as { id?: unknown }).id;
    if (typeof id === "string" && id !== "" && path[0] !== "id") where = `record ${idText(id)}, `;
  }
  const field = path.length > 0 ? path.map(String).join(".") : "reply";
  let text = `${command}: ${where}${field}: ${expectation(issue)}`;
  if (issue.code === "invalid_type" || issue.code === "invalid_union") text += `, got ${kindOf(valueAt(record, path))}`;
  if (issues.length > 1) text += ` (and ${issues.length - 1} more)`;
  return text;
}

/** The reply as the schema reads it; a mismatch is logged and thrown as a `ReplyShapeError`. */
export function checkReply<S extends z.ZodType>(command: string, schema: S, reply: unknown): z.output<S> {
  const result = schema.safeParse(reply);
  if (result.success) return result.data;
  const message = describeMismatch(command, reply, result.error.issues);
  logger.error(`[API] Unexpected reply: ${message}`);
  throw new ReplyShapeError(command, message);
}

/** One element of a list reply read on its own: its value, or what was wrong with it. */
export type CheckedElement<T> = { ok: true; value: T } | { ok: false; problem: string };

/**
 * A list reply whose elements are read one by one, for lists that are shown
 * as they are (a log): an element that does not match is kept as its problem
 * ("checkedAt: expected an ISO date") and logged, the others are read. A reply
 * that is not a list fails as `checkReply` fails.
 */
export function checkEach<S extends z.ZodType>(command: string, schema: S, reply: unknown): CheckedElement<z.output<S>>[] {
  if (!Array.isArray(reply)) {
    const message = `${command}: reply: expected list, got ${kindOf(reply)}`;
    logger.error(`[API] Unexpected reply: ${message}`);
    throw new ReplyShapeError(command, message);
  }
  return reply.map((element, index): CheckedElement<z.output<S>> => {
    const result = schema.safeParse(element);
    if (result.success) return { ok: true, value: result.data };
    const issue = leafIssue(result.error.issues[0]);
    const field = issue.path.length > 0 ? issue.path.map(String).join(".") : "entry";
    logger.warn(`[API] Unreadable entry: ${describeMismatch(command, reply, prefixed(result.error.issues, index))}`);
    return { ok: false, problem: `${field}: ${expectation(issue)}` };
  });
}

const prefixed = (issues: readonly z.core.$ZodIssue[], index: number): z.core.$ZodIssue[] =>
  issues.map((issue) => ({ ...issue, path: [index, ...issue.path] }));

/** How long one slice of a list's check may hold the page before it lets other work in. */
export const CHECK_SLICE_MS = 25;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * A list reply checked as `checkReply` checks it against a list of `element`,
 * with the same result and the same failure, but element by element in
 * slices of about `sliceMs`, letting the page draw and answer input between
 * them: a year of records takes longer to check than a frame lasts. The
 * check starts in a task of its own, after the one that received the reply.
 *
 * `element` reads a record as it is (a loose record schema: no transforms,
 * defaults or dropped keys), so the reply itself is given back once checked
 * rather than the schema's copies of its records: a year of records is not
 * made twice, which would hold the page in collecting the first copy.
 */
export async function checkListInSlices<S extends z.ZodType>(
  command: string,
  element: S,
  reply: unknown,
  sliceMs = CHECK_SLICE_MS,
): Promise<z.output<S>[]> {
  await nextTask();
  if (!Array.isArray(reply)) return checkReply(command, z.array(element), reply);
  let sliceStart = performance.now();
  for (let index = 0; index < reply.length; index++) {
    const result = element.safeParse(reply[index]);
    // A mismatch is described from the whole reply, as a check of the whole list describes it.
    if (!result.success) return checkReply(command, z.array(element), reply);
    if (performance.now() - sliceStart >= sliceMs) {
      await nextTask();
      sliceStart = performance.now();
    }
  }
  return reply as z.output<S>[];
}
