// The records the pages exchange with the server. Each is defined once under
// `./types/`; this module gathers them for the pages.

export type * from "./types";
export { statementAmount } from "./types/statement";
