// Sign-in and sign-out as the page load's stores see them. One window serves
// one user after another: what is kept for the user signed in (the cache of
// server reads, the unseen activity, what the notifications showed them) is
// emptied when the session ends, so the next user never meets it, and the
// signed-in user is read again at every sign-in.
//
// Whether a user is known on the current connection is kept here too: the
// session gate's check found one signed in on it, and neither the connection
// nor the session ended since. Every read for a user waits for it (the query
// cache's reads, the notifications' catch-up, what is read again after a
// reconnection), so a connection that comes back without its session, as
// after a server restart, sends none of them before the gate has sent the
// window to the login page, as at a first start.

type Listener = () => void;
type KnownListener = (known: boolean) => void;

const endedListeners = new Set<Listener>();
const signedInListeners = new Set<Listener>();
const knownListeners = new Set<KnownListener>();
let userKnown = false;

function subscribe<L>(listeners: Set<L>, listener: L): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

function setUserKnown(known: boolean): void {
  if (userKnown === known) return;
  userKnown = known;
  for (const listener of [...knownListeners]) listener(known);
}

/** Whether the session gate found a user signed in on the current connection, with no session ended since. */
export const isUserKnown = (): boolean => userKnown;

/** Runs `listener` with each change of `isUserKnown`. */
export const onUserKnownChange = (listener: KnownListener) => subscribe(knownListeners, listener);

/** The session gate's check found a user signed in on the current connection. */
export const noteUserKnown = () => setUserKnown(true);

/** The connection is lost: no user is known on the next one until the gate's check finds one there. */
export const forgetConnectionUser = () => setUserKnown(false);

/** Runs `listener` each time a session ends (sign-out, a session the gate found gone, or the next sign-in). */
export const onSessionEnded = (listener: Listener) => subscribe(endedListeners, listener);

/** Runs `listener` after each sign-in on this page's connection. */
export const onSignedIn = (listener: Listener) => subscribe(signedInListeners, listener);

/** Forgets everything kept for the signed-in user: at sign-out, and when the gate finds the session gone. */
export function endSession(): void {
  setUserKnown(false);
  for (const listener of [...endedListeners]) listener();
}

/** A sign-in on this connection: whatever was kept for an earlier user is dropped first, then the new one is read. */
export function announceSignIn(): void {
  endSession();
  for (const listener of [...signedInListeners]) listener();
}
