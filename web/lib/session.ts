// Sign-in and sign-out as the page load's stores see them. One window serves
// one user after another: what is kept for the user signed in (the cache of
// server reads, the unseen activity, what the notifications showed them) is
// emptied when the session ends, so the next user never meets it, and the
// signed-in user is read again at every sign-in.

type Listener = () => void;

const endedListeners = new Set<Listener>();
const signedInListeners = new Set<Listener>();

function subscribe(listeners: Set<Listener>, listener: Listener): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

/** Runs `listener` each time a session ends (sign-out, a session the gate found gone, or the next sign-in). */
export const onSessionEnded = (listener: Listener) => subscribe(endedListeners, listener);

/** Runs `listener` after each sign-in on this page's connection. */
export const onSignedIn = (listener: Listener) => subscribe(signedInListeners, listener);

/** Forgets everything kept for the signed-in user: at sign-out, and when the gate finds the session gone. */
export function endSession(): void {
  for (const listener of [...endedListeners]) listener();
}

/** A sign-in on this connection: whatever was kept for an earlier user is dropped first, then the new one is read. */
export function announceSignIn(): void {
  endSession();
  for (const listener of [...signedInListeners]) listener();
}
