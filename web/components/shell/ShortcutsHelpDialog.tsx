"use client";

import { useCallback, useEffect, useState } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { useCurrentUser } from "@/lib/queries";
import { VELK_SHORTCUTS_DIALOG, onWindowEvent } from "@/lib/events";
import {
  getShortcutBindings,
  resetAllShortcuts,
  resetShortcut,
  setShortcutBinding,
  useShortcutBindings,
} from "@/lib/shortcutStore";
import {
  SHORTCUT_ACTIONS,
  SHORTCUT_GROUPS,
  bindingRefusal,
  eventToBinding,
  findConflictIn,
  findShortcutAction,
  formatBinding,
  type ShortcutAction,
  type ShortcutBindings,
} from "@/lib/shortcuts";

/** Takes every key press while an action is being rebound, before any other handler sees it. */
function useKeyRecording(actionId: string | null, stop: () => void): void {
  useEffect(() => {
    if (!actionId) return;
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.key === "Escape" || event.code === "Escape") {
        stop();
        return;
      }
      const binding = eventToBinding(event);
      if (!binding) return;
      const refusal = bindingRefusal(getShortcutBindings(), binding, actionId);
      if (refusal) {
        toast.error(refusal);
        return;
      }
      stop();
      void setShortcutBinding(actionId, binding);
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, [actionId, stop]);
}

function ShortcutRow({
  action,
  bindings,
  recording,
  onRecord,
  onStop,
}: {
  action: ShortcutAction;
  bindings: ShortcutBindings;
  recording: boolean;
  onRecord: () => void;
  onStop: () => void;
}) {
  const binding = bindings[action.id];
  const conflict = findConflictIn(bindings, binding, action.id);
  const conflictLabel = conflict ? findShortcutAction(conflict)?.label : undefined;
  return (
    <li className="flex items-center gap-2 py-1.5" data-action={action.id}>
      <span className="flex-1 text-sm">{action.label}</span>
      {conflictLabel !== undefined && (
        <Tooltip>
          <TooltipTrigger asChild>
            <span className="text-xs font-medium text-destructive" tabIndex={0}>
              in use
            </span>
          </TooltipTrigger>
          <TooltipContent>Also used by &quot;{conflictLabel}&quot;</TooltipContent>
        </Tooltip>
      )}
      <Button
        variant={recording ? "secondary" : "outline"}
        size="sm"
        className="min-w-[110px] font-mono"
        aria-label={`${action.label}: ${recording ? "recording" : formatBinding(binding)}`}
        onClick={onRecord}
        onBlur={onStop}
      >
        {recording ? "Press keys…" : formatBinding(binding)}
      </Button>
      {binding !== action.defaultBinding && (
        <Button variant="ghost" size="sm" className="h-7 px-2 text-xs" onClick={() => void resetShortcut(action.id)}>
          Reset to default
        </Button>
      )}
    </li>
  );
}

/** The list of shortcuts, where each can be rebound by pressing new keys. */
export function ShortcutsHelpDialog() {
  const [open, setOpen] = useState(false);
  const isAdmin = useCurrentUser()?.role === "ADMIN";
  const [recording, setRecording] = useState<string | null>(null);
  const bindings = useShortcutBindings();

  useEffect(() => onWindowEvent(VELK_SHORTCUTS_DIALOG, () => setOpen(true)), []);
  const stopRecording = useCallback(() => setRecording(null), []);
  useKeyRecording(open ? recording : null, stopRecording);

  const changeOpen = (next: boolean) => {
    setOpen(next);
    if (!next) setRecording(null);
  };
  const resetAll = async () => {
    if (await resetAllShortcuts()) toast.success("Shortcuts reset to defaults");
  };

  const groups = SHORTCUT_GROUPS.map((group) => ({
    group,
    actions: SHORTCUT_ACTIONS.filter((a) => a.group === group && (isAdmin || !a.adminOnly)),
  })).filter((g) => g.actions.length > 0);

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent className="sm:max-w-xl">
        <DialogHeader>
          <DialogTitle>Keyboard Shortcuts</DialogTitle>
          <DialogDescription>
            Click a shortcut and press new keys to change it. Changes save immediately for your account.
          </DialogDescription>
        </DialogHeader>
        <TooltipProvider>
          <div className="max-h-[60vh] overflow-y-auto pr-1">
            {groups.map(({ group, actions }) => (
              <section key={group} className="mb-3" aria-label={group}>
                <h3 className="mb-1 text-xs font-semibold uppercase tracking-wide text-muted-foreground">{group}</h3>
                <ul className="divide-y">
                  {actions.map((action) => (
                    <ShortcutRow
                      key={action.id}
                      action={action}
                      bindings={bindings}
                      recording={recording === action.id}
                      onRecord={() => setRecording(action.id)}
                      onStop={stopRecording}
                    />
                  ))}
                </ul>
              </section>
            ))}
          </div>
        </TooltipProvider>
        <DialogFooter className="items-center sm:justify-between">
          <p className="text-xs text-muted-foreground">Ctrl+Tab works in the desktop app; the browser reserves it.</p>
          <Button variant="outline" size="sm" onClick={() => void resetAll()}>
            Reset all
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
