// The stand-in back-end server for the web tests that talk to a real server.
// A plain module so that the web project's type check does not compile the
// stand-in's own sources (they are checked in test-server/); standIn.d.ts
// declares the part the web tests use.
export { DEMO_ADMIN, MAX_IMPORT_ROWS, startServer, TestClient } from "../../test-server/src/index.ts";
