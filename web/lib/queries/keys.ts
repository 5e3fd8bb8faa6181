// The key of a server read in the query cache: the command's name, then its
// parameters when it has any. Every read of one command starts with the same
// name, so a change can invalidate all of them (every year, every filter) by
// that name alone.

import type { Params } from "../api/core";

export type ServerKey = readonly [command: string] | readonly [command: string, params: Params];

/** The cache key of `command` sent with `params`; parameters left undefined do not count. */
export function serverKey(command: string, params?: Params): ServerKey {
  if (!params) return [command];
  const defined = Object.fromEntries(Object.entries(params).filter(([, value]) => value !== undefined));
  return Object.keys(defined).length > 0 ? [command, defined] : [command];
}

/** The command a cached read was sent as, or undefined for a key not made by `serverKey`. */
export function commandOf(key: readonly unknown[]): string | undefined {
  return typeof key[0] === "string" ? key[0] : undefined;
}

/** The parameters a cached read was sent with ({} when none). */
export function paramsOf(key: readonly unknown[]): Params {
  const params = key[1];
  return typeof params === "object" && params !== null ? (params as Params) : {};
}
