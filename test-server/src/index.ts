// Programmatic use of the stand-in server, for the test suites.
export { startServer, type RunningServer, type ServerOptions, type TestHooks, type TestUser } from "./server.ts";
export { TestClient, CommandFailed } from "./client.ts";
export { DEMO_ADMIN } from "./demo.ts";
export { ErrorCode } from "./protocol.ts";
export { MAX_IMPORT_ROWS } from "./statements/lines.ts";
export type { UpdateAnnouncement, ReplyRule } from "./backend.ts";
