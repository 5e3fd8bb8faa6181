"use client";

import { useQueryClient } from "@tanstack/react-query";
import { usePathname, useRouter } from "next/navigation";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { keepUnsavedRowForSignIn, noteSignedInUser } from "@/lib/keptRow";
import { currentUserQuery, sendReadsAtOpening } from "@/lib/queries";
import { endSession } from "@/lib/session";
import { checkSession, isPublicPath, loginPathFor } from "@/lib/sessionGate";
import { readWorkingYear } from "@/lib/workingYear";
import { wsClient } from "@/lib/wsClient";
import { FullWindowSpinner } from "./FullWindowSpinner";

/**
 * The session gate: shows a page to a signed-in user, sends everyone else to
 * the login page with the path to come back to. Once any page was shown, later
 * pages show at once while their own check runs. Each check asks the server
 * (a session can be ended elsewhere) and leaves the answer in the query
 * cache, where the bar, the side bar and the pages read it without asking
 * again. The check that lets the window's first page show also sends the
 * year reads that page opens with, before it is drawn.
 */
export function RedirectProvider({ children }: { children: ReactNode }) {
  const pathname = usePathname() ?? "/";
  const router = useRouter();
  const queryClient = useQueryClient();
  const [approved, setApproved] = useState(false);
  const shown = useRef(false);
  const currentPath = useRef(pathname);
  const rememberedPath = useRef<string | null>(null);
  const generation = useRef(0);
  // A public page counts as shown: later pages show at once while their check runs.
  if (!approved && isPublicPath(pathname)) setApproved(true);
  useEffect(() => {
    if (approved) shown.current = true;
  }, [approved]);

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
        if (!shown.current) sendReadsAtOpening(queryClient, path, readWorkingYear());
        shown.current = true;
        setApproved(true);
      } else {
        // A row being typed is kept for this window, to be offered back once the same user signs in again.
        keepUnsavedRowForSignIn();
        // The session is gone: nothing else kept for its user waits for the next one.
        endSession();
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

  if (approved || isPublicPath(pathname)) return <>{children}</>;
  return <FullWindowSpinner />;
}
