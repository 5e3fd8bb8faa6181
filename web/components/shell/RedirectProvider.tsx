"use client";

import { useQueryClient } from "@tanstack/react-query";
import { usePathname, useRouter } from "next/navigation";
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { keepUnsavedRowForSignIn, noteSignedInUser } from "@/lib/keptRow";
import { currentUserQuery, sendReadsAtOpening } from "@/lib/queries";
import { endSession, forgetConnectionUser, noteUserKnown, onSessionEnded } from "@/lib/session";
import { checkSession, isPublicPath, loginPathFor, showsBeforeCheck } from "@/lib/sessionGate";
import { readWorkingYear } from "@/lib/workingYear";
import { wsClient } from "@/lib/wsClient";
import { FullWindowSpinner } from "./FullWindowSpinner";

/** Whether the gate lets the current page be drawn; outside a gate every page is. */
const PageCleared = createContext(true);

/**
 * The session gate: shows a page to a signed-in user, sends everyone else to
 * the login page with the path to come back to. Until a first page is shown
 * (a public one included) the whole window waits. After that the window's
 * frame stays (the toasts, the connection badge), and a page that needs a
 * signed-in user is drawn at once while its own check runs only once a check
 * of this window has found a user signed in (no session ended since) and
 * while the window has a connection: any other page waits in `GatedPage` for
 * its check, so nothing is read for a user before one is known, and a window
 * without a connection goes to the login page without drawing the page. Each
 * check asks the server (a session can be ended elsewhere) and leaves the
 * answer in the query cache, where the bar and the pages read it without
 * asking again. A check that lets a waiting page show also sends the year
 * reads that page opens with, before it is drawn.
 *
 * The gate also says whether a user is known on the current connection, the
 * rule every read for a user waits for (`isUserKnown`): a check that finds
 * one signed in makes the user known, a lost connection forgets them, so
 * after a reconnection nothing is read for a user until the check on the new
 * connection has found one.
 */
export function RedirectProvider({ children }: { children: ReactNode }) {
  const pathname = usePathname() ?? "/";
  const router = useRouter();
  const queryClient = useQueryClient();
  const [approved, setApproved] = useState(false);
  const [signedIn, setSignedIn] = useState(false);
  // The page drawn for the path of the latest change; null while it waits for its check.
  const [shownPath, setShownPath] = useState<string | null>(null);
  const [pathSeen, setPathSeen] = useState<string | null>(null);
  if (pathSeen !== pathname) {
    setPathSeen(pathname);
    setShownPath(showsBeforeCheck(signedIn, wsClient.status) ? pathname : null);
  }
  // A public page counts as shown for the window's frame.
  if (!approved && isPublicPath(pathname)) setApproved(true);
  const shown = useRef<string | null>(null);
  useEffect(() => {
    shown.current = shownPath;
  }, [shownPath]);
  const currentPath = useRef(pathname);
  const rememberedPath = useRef<string | null>(null);
  const generation = useRef(0);

  // A session that ends (a sign-out, the next sign-in) leaves no user known until a check finds one.
  useEffect(() => onSessionEnded(() => setSignedIn(false)), []);
  // Nor is one known on a connection made again until its own check.
  useEffect(
    () =>
      wsClient.subscribe(({ connected }) => {
        if (!connected) forgetConnectionUser();
      }),
    [],
  );

  const runCheck = useCallback(
    async (path: string) => {
      const run = ++generation.current;
      const stillCurrent = () => run === generation.current && currentPath.current === path;
      if (wsClient.status.connected) rememberedPath.current = path;
      const outcome = await checkSession(wsClient, () =>
        queryClient.fetchQuery({ ...currentUserQuery(), staleTime: 0 }).then((user) => {
          noteSignedInUser(user?.id ?? null);
          return user;
        }),
      );
      if (!stillCurrent()) return;
      rememberedPath.current = path;
      if (outcome === "approve") {
        noteUserKnown();
        if (shown.current !== path) sendReadsAtOpening(queryClient, path, readWorkingYear());
        setSignedIn(true);
        setShownPath(path);
        setApproved(true);
      } else {
        // A row being typed is kept for this window, to be offered back once the same user signs in again.
        keepUnsavedRowForSignIn();
        // The session is gone: nothing else kept for its user waits for the next one.
        endSession();
        setShownPath(null);
        router.push(loginPathFor(path));
      }
    },
    [router, queryClient],
  );

  useEffect(() => {
    currentPath.current = pathname;
    if (isPublicPath(pathname)) {
      generation.current++;
      rememberedPath.current = pathname;
      return;
    }
    // runCheck sets state only after the awaited session check, never synchronously.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void runCheck(pathname);
    return () => {
      // The counter's latest value is the one to move on: it is not a rendered node.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      generation.current++;
    };
  }, [pathname, runCheck]);

  useEffect(() => {
    const recheck = () => {
      const path = currentPath.current;
      if (path === rememberedPath.current && !isPublicPath(path)) void runCheck(path);
    };
    window.addEventListener("WS_RECONNECTED", recheck);
    return () => window.removeEventListener("WS_RECONNECTED", recheck);
  }, [runCheck]);

  if (!approved && !isPublicPath(pathname)) return <FullWindowSpinner />;
  return <PageCleared.Provider value={isPublicPath(pathname) || shownPath === pathname}>{children}</PageCleared.Provider>;
}

/** A page that needs a signed-in user: a spinner in its place until the session gate lets it be drawn. */
export function GatedPage({ children }: { children: ReactNode }) {
  return useContext(PageCleared) ? <>{children}</> : <FullWindowSpinner />;
}
