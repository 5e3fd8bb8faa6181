"use client";

import type { ReactNode } from "react";
import { ErrorBoundary } from "./ErrorBoundary";

/**
 * The frame of the main group of pages: the navigation bar on top, below it
 * the sidebar beside the scrolling main area.
 */
export function MainFrame({ navbar, sidebar, children }: { navbar?: ReactNode; sidebar?: ReactNode; children: ReactNode }) {
  return (
    <ErrorBoundary title="Navigation Error" context="Main layout (navbar, sidebar, pages)">
      <div className="flex h-app-screen flex-col overflow-hidden">
        <div data-slot="navbar" className="shrink-0">
          {navbar}
        </div>
        <div className="flex min-h-0 flex-1">
          <div data-slot="sidebar" className="shrink-0">
            {sidebar}
          </div>
          <main className="min-w-0 flex-1 overflow-auto">{children}</main>
        </div>
      </div>
    </ErrorBoundary>
  );
}
