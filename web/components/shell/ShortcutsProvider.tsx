"use client";

import { openShortcutsHelp, useShortcutAction } from "@/lib/shortcutStore";
import { ShortcutsHelpDialog } from "./ShortcutsHelpDialog";
import { useGlobalShortcuts } from "./useGlobalShortcuts";

/** Runs the global shortcut handler and holds the help dialog, which `help.open` opens. */
export function ShortcutsProvider() {
  useGlobalShortcuts();
  useShortcutAction("help.open", openShortcutsHelp);
  return <ShortcutsHelpDialog />;
}
