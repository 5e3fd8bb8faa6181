"use client";

// The toast host's place. Normally the top right, below the navigation bar.
// While a modal dialog is open, toasts must not cover its own controls (its
// close button, fields and buttons): the toasts are measured where they are
// drawn and moved to the next place around the window's edges until they
// cover none, or, where every place covers some, to the one covering fewest.

import { useEffect, useRef, useState } from "react";
import { useSonner, type ToasterProps } from "sonner";
import { DIALOG_TOAST_OFFSET, TOAST_MOBILE_OFFSET, TOAST_OFFSET } from "./layoutMetrics";
import { TOAST_PLACES, coveredControls, nextToastPlace, type Box } from "./toastPlacement";

const OPEN_DIALOGS = '[role="dialog"][data-state="open"], [role="alertdialog"][data-state="open"]';
/** Popovers are dialogs too, but leave the page in use: they do not move the toasts. */
const POPOVER_WRAPPER = "[data-radix-popper-content-wrapper]";
const CONTROLS = [
  "button",
  "input",
  "select",
  "textarea",
  "a[href]",
  '[role="combobox"]',
  '[role="checkbox"]',
  '[role="switch"]',
  '[role="radio"]',
  '[role="tab"]',
  '[role="slider"]',
  '[tabindex]:not([tabindex="-1"])',
].join(", ");
/** Frames to wait for toasts moved to a new place to be drawn there. */
const MOUNT_FRAMES = 10;

function openModalDialogs(): Element[] {
  return [...document.querySelectorAll(OPEN_DIALOGS)].filter((dialog) => dialog.closest(POPOVER_WRAPPER) === null);
}

const drawn = (box: DOMRect) => box.width > 0 && box.height > 0;

function controlBoxes(dialogs: readonly Element[]): Box[] {
  return dialogs.flatMap((dialog) =>
    [...dialog.querySelectorAll(CONTROLS)].map((control) => control.getBoundingClientRect()).filter(drawn),
  );
}

/** The shown toasts' boxes, or null while one of them is still being drawn at its place. */
function toastBoxes(): Box[] | null {
  const toasts = [...document.querySelectorAll('[data-sonner-toast]:not([data-visible="false"]):not([data-removed="true"])')];
  if (toasts.some((toast) => toast.getAttribute("data-mounted") !== "true")) return null;
  return toasts.map((toast) => toast.getBoundingClientRect()).filter(drawn);
}

/** Whether a modal dialog is open, following dialogs as they open and close. */
function useModalDialogOpen(): boolean {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const check = () => setOpen(openModalDialogs().length > 0);
    check();
    // Dialogs are drawn in portals, children of the body, that come and go with them.
    const observer = new MutationObserver(check);
    observer.observe(document.body, { childList: true });
    return () => observer.disconnect();
  }, []);
  return open;
}

export interface ToastPlacement {
  position: NonNullable<ToasterProps["position"]>;
  offset: NonNullable<ToasterProps["offset"]>;
  mobileOffset: NonNullable<ToasterProps["mobileOffset"]>;
}

export function useToastPlacement(): ToastPlacement {
  const { toasts } = useSonner();
  const dialogOpen = useModalDialogOpen();
  const [place, setPlace] = useState(0);
  /** Controls covered at each place tried since the last dialog or toast came. */
  const covered = useRef<(number | undefined)[]>([]);
  const count = toasts.length;

  useEffect(() => {
    covered.current = [];
  }, [dialogOpen, count]);

  useEffect(() => {
    if (!dialogOpen || count === 0) return;
    let frame = 0;
    let waited = 0;
    const measure = () => {
      const shown = toastBoxes();
      if (shown === null && waited++ < MOUNT_FRAMES) {
        frame = requestAnimationFrame(measure);
        return;
      }
      covered.current[place] = coveredControls(shown ?? [], controlBoxes(openModalDialogs()));
      const next = nextToastPlace(covered.current, place, TOAST_PLACES.length);
      if (next !== place) setPlace(next);
    };
    frame = requestAnimationFrame(measure);
    return () => cancelAnimationFrame(frame);
  }, [dialogOpen, count, place]);

  if (!dialogOpen) return { position: "top-right", offset: TOAST_OFFSET, mobileOffset: TOAST_MOBILE_OFFSET };
  return { position: TOAST_PLACES[place], offset: DIALOG_TOAST_OFFSET, mobileOffset: DIALOG_TOAST_OFFSET };
}
