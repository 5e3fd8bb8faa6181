"use client";

import { useEffect, type ReactNode } from "react";
import { guardLinkClicks } from "@/lib/leaveGuard";
import { ErrorBoundary } from "./ErrorBoundary";
import { CONNECTION_BADGE_ROOM } from "./layoutMetrics";

/**
 * The frame of the main group of pages: the navigation bar on top, below it
 * the sidebar beside the scrolling main area. `shortcuts` (the keyboard
 * shortcut runtime) sits inside the same error boundary, ahead of the column.
 */
export function MainFrame({
  navbar,
  sidebar,
  shortcuts,
  children,
}: {
  navbar?: ReactNode;
  sidebar?: ReactNode;
  shortcuts?: ReactNode;
  children: ReactNode;
}) {
  // A link out of the page lets unsaved work on it be saved or asked about first.
  useEffect(() => guardLinkClicks(document), []);
  return (
    <ErrorBoundary title="Navigation Error" context="Main layout (navbar, sidebar, pages)">
      {shortcuts}
      <div className="flex h-app-screen flex-col overflow-hidden">
        <div data-slot="navbar" className="shrink-0">
          {navbar}
        </div>
        <div className="flex min-h-0 flex-1">
          <div data-slot="sidebar" className="shrink-0">
            {sidebar}
          </div>
          {/* Below the page, the room of the connection badge, or of the update banner while it shows. */}
          <main
            className="min-w-0 flex-1 overflow-auto"
            style={{ paddingBottom: `max(var(--update-banner-room, 0px), ${CONNECTION_BADGE_ROOM})` }}
          >
            {children}
          </main>
        </div>
      </div>
    </ErrorBoundary>
  );
}
