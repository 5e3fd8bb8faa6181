"use client";

import { ThemeProvider as NextThemesProvider, useTheme } from "next-themes";
import { useEffect, type ReactNode } from "react";
import { setWindowTheme, type WindowTheme } from "@/lib/api";
import { isBridgeAvailable } from "@/lib/bridge";

const WINDOW_THEMES: readonly string[] = ["light", "dark", "system"] satisfies WindowTheme[];

/**
 * Tells the window the chosen theme: the pop-up lists of native selects are
 * drawn by the window, not the page, and stay light otherwise. A failed call
 * is logged by the command layer; a plain browser has no window to tell.
 */
function WindowThemeSync() {
  const { theme } = useTheme();
  useEffect(() => {
    if (!theme || !WINDOW_THEMES.includes(theme) || !isBridgeAvailable()) return;
    setWindowTheme(theme as WindowTheme).catch(() => undefined);
  }, [theme]);
  return null;
}

/** Light, dark or system theme as the class "light" or "dark" on the root, stored under "theme". */
export function ThemeProvider({ children }: { children: ReactNode }) {
  return (
    <NextThemesProvider attribute="class" defaultTheme="system" enableSystem disableTransitionOnChange storageKey="theme">
      <WindowThemeSync />
      {children}
    </NextThemesProvider>
  );
}
