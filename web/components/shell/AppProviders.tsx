"use client";

import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { RedirectProvider } from "./RedirectProvider";
import { ServerConnectionIndicator } from "./ServerConnectionIndicator";
import { ThemeProvider } from "./ThemeProvider";

/** The providers around every page, in their fixed order. */
export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider>
        <RedirectProvider>
          <ServerConnectionIndicator />
          <div className="flex min-h-app-screen flex-col">{children}</div>
          <Toaster position="top-right" richColors closeButton />
        </RedirectProvider>
    </ThemeProvider>
  );
}
