"use client";

import { useTheme } from "next-themes";
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { RealTimeSync, WsProvider } from "@/components/connection";
import { UpdateBanner, UpdateProvider, UpdateRestartCountdown } from "@/components/updates";
import { NotificationProvider } from "./notifications/NotificationProvider";
import { RedirectProvider } from "./RedirectProvider";
import { ServerConnectionIndicator } from "./ServerConnectionIndicator";
import { ServerDataProvider } from "./ServerDataProvider";
import { ThemeProvider } from "./ThemeProvider";
import { useToastPlacement } from "./useToastPlacement";

/** A toast's texts wrap inside it and stop after a few lines, however long the server's words. */
const TOAST_TEXT_CLASSES = { title: "line-clamp-6 break-words", description: "line-clamp-6 break-words" };

/**
 * The toasts: at the bottom right, or wherever they cover no control of the headers, menu or dialog in use; in the
 * page's theme as it is drawn (the system's when the user chose it), switching with it while a toast shows.
 */
function ToastHost() {
  const placement = useToastPlacement();
  const { resolvedTheme } = useTheme();
  return (
    <Toaster
      {...placement}
      theme={resolvedTheme === "dark" ? "dark" : "light"}
      richColors
      closeButton
      toastOptions={{ classNames: TOAST_TEXT_CLASSES }}
    />
  );
}

/**
 * The providers around every page, in their fixed order. The cache of server
 * reads comes first, so every part below reads through it. `WsProvider` shows
 * only its waiting screen until its one automatic connection attempt ends, so
 * the session gate and everything inside it start after that attempt.
 */
export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider>
      <ServerDataProvider>
        <WsProvider>
          <RedirectProvider>
            <UpdateProvider>
              <RealTimeSync />
              <NotificationProvider />
              <ServerConnectionIndicator />
              <UpdateBanner />
              <UpdateRestartCountdown />
              <div className="flex min-h-app-screen flex-col">{children}</div>
              <ToastHost />
            </UpdateProvider>
          </RedirectProvider>
        </WsProvider>
      </ServerDataProvider>
    </ThemeProvider>
  );
}
