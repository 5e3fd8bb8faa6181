"use client";

import { createContext, useMemo, type ReactNode } from "react";
import { isDiskImage } from "@/lib/updates/announcement";
import { useUpdateCommands } from "./useUpdateCommands";
import { useUpdateMachine } from "./useUpdateMachine";
import type { AppUpdate } from "./updateState";

export const UpdateContext = createContext<AppUpdate | null>(null);

/**
 * Keeps the one update state of the interface: announcements from the server,
 * downloads and installs through the native updater. `now` (a stable
 * function) is the clock of the snooze record; tests pass their own.
 */
export function UpdateProvider({ children, now = Date.now }: { children: ReactNode; now?: () => number }) {
  const machine = useUpdateMachine(now);
  const commands = useUpdateCommands(machine);
  const { state, identity, dismiss } = machine;
  const value = useMemo<AppUpdate>(
    () => ({
      ...state,
      ...commands,
      dismiss,
      isMacDmg: isDiskImage(state.update),
      currentVersion: identity?.version ?? null,
      silentUpdate: identity?.silentUpdate ?? false,
    }),
    [state, commands, dismiss, identity],
  );
  return <UpdateContext.Provider value={value}>{children}</UpdateContext.Provider>;
}
