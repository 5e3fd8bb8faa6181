// The command layer: the one module through which the interface reaches the
// native side and the back-end server. Every call carries this page load's
// `client_id`; server commands wait up to 10 s for a reconnection under way.

export { formatError, invokeNative, sendWsCommand, RECONNECT_WAIT_MS } from "./core";
export * from "./connection";
export * from "./users";
export * from "./records";
export * from "./reconciliation";
export * from "./tally";
export * from "./documents";
export * from "./settings";
export { logger } from "../logger";
export { ReplyShapeError } from "./replies";
