// The interface's own connection to the back-end server. The client and its
// parts live in `./socket/` (see `socket/client.ts`); this module holds the
// one instance of the page load, `wsClient`, and the names the rest of the
// interface imports. Pages reach it through the command layer; the login and
// server-connection pages call `connect`, `disconnect` and `cancelConnect`
// directly.

import { WSClient } from "./socket/client";

export { CONNECTION_CANCELLED, type ConnectionState, type ConnectionStatus, type SocketLike } from "./socket/connection";

/** The one client of this page load. */
export const wsClient = new WSClient();
