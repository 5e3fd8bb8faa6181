"use client";

import { useRouter } from "next/navigation";
import { useEffect, useRef } from "react";
import { logout } from "@/lib/api";
import { useCurrentUser } from "@/lib/queries";
import { VELK_SHORTCUT, emitWindowEvent } from "@/lib/events";
import { requestLeave } from "@/lib/leaveGuard";
import { logger } from "@/lib/logger";
import { endSession } from "@/lib/session";
import { adoptShortcutUser, clearShortcutStore, getShortcutBindings, loadUserShortcuts } from "@/lib/shortcutStore";
import { actionForBinding, eventToBinding } from "@/lib/shortcuts";

/** Input types whose field takes typed text (the others are buttons, boxes and pickers). */
const NON_TEXT_INPUT_TYPES = new Set([
  "button",
  "checkbox",
  "color",
  "file",
  "hidden",
  "image",
  "radio",
  "range",
  "reset",
  "submit",
]);

/** Whether typing into `element` enters text: a text input, a text area or an editable element. */
export function isTextEntry(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return !NON_TEXT_INPUT_TYPES.has(element.type);
  return element instanceof HTMLElement && element.isContentEditable;
}

function isMarkedSelected(tab: Element): boolean {
  return tab.getAttribute("aria-selected") === "true" || tab.getAttribute("data-state") === "active";
}

/** Clicks a tab the way a pointer does, so kits that select on pointer-down follow too. */
function clickTab(tab: HTMLElement): void {
  const init = { bubbles: true, cancelable: true, button: 0 };
  tab.dispatchEvent(new MouseEvent("mousedown", init));
  tab.dispatchEvent(new MouseEvent("mouseup", init));
  tab.click();
}

/**
 * Selects the tab one step forward or back in the first tab list of an open
 * dialog, else of the main area, wrapping at either end. The current tab is
 * the first one marked selected or active (the first tab when none is).
 */
export function cycleTabs(step: 1 | -1, root: ParentNode = document): void {
  const list =
    root.querySelector('[role="dialog"][data-state="open"] [role="tablist"], [role="dialog"][open] [role="tablist"]') ??
    root.querySelector('main [role="tablist"]');
  if (!list) return;
  const tabs = [...list.querySelectorAll<HTMLElement>('[role="tab"]')];
  if (tabs.length === 0) return;
  const current = Math.max(0, tabs.findIndex(isMarkedSelected));
  clickTab(tabs[(current + step + tabs.length) % tabs.length]);
}

/**
 * The global shortcut handler: turns key presses into shortcut actions. Once
 * the signed-in user is known, it loads that user's bindings.
 */
export function useGlobalShortcuts(): void {
  const router = useRouter();
  const role = useRef<string | null>(null);

  const user = useCurrentUser();
  const userId = user?.id;

  useEffect(() => {
    role.current = user?.role ?? null;
  }, [user]);

  useEffect(() => {
    // Nobody signed in yet (the session is still being checked): nothing to load.
    if (!userId) return;
    // Bindings held for someone else are dropped and this user's loaded, once per sign-in.
    adoptShortcutUser(userId);
    void loadUserShortcuts();
  }, [userId]);

  useEffect(() => {
    const signOut = async () => {
      try {
        await logout();
        clearShortcutStore();
        endSession();
        router.push("/login");
      } catch (failure) {
        logger.error("[Shortcuts] Logout failed:", failure);
      }
    };

    const onKeyDown = (event: KeyboardEvent) => {
      const binding = eventToBinding(event);
      if (!binding) return;
      // In text fields only bindings with Ctrl or Cmd act; other keys type.
      if (isTextEntry(document.activeElement) && !event.ctrlKey && !event.metaKey) return;
      const action = actionForBinding(getShortcutBindings(), binding);
      if (!action) return;
      if (action.adminOnly && role.current !== "ADMIN") return;
      event.preventDefault();
      // Leaving the page (another page, sign-out) lets unsaved work be saved or asked about first.
      const path = action.path;
      if (path) requestLeave(() => router.push(path));
      else if (action.id === "auth.logout") requestLeave(() => void signOut());
      else if (action.id === "tabs.next") cycleTabs(1);
      else if (action.id === "tabs.prev") cycleTabs(-1);
      else emitWindowEvent(VELK_SHORTCUT, { action: action.id });
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [router]);
}
