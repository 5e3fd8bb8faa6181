"use client";

// The toast host's place. Toasts must not cover what the user is working
// with: the controls of the navigation bar and of a page's header, the
// updater's and the connection's badges, the side bar's links, a table's page
// buttons, an open menu, list or popover, and,
// while a modal dialog is open, the dialog's title and controls (the page
// behind it is out of use then). The toasts are measured where they are
// drawn and moved to the next place around the window's edges until they
// cover none of these, or, where every place covers some, to the one
// covering fewest. They start at the bottom right, which normally covers none,
// and go back there to search again whenever a dialog, menu or popover opens
// or closes or the window changes its size: a place taken to leave a dialog
// free would otherwise outlive the dialog. While toasts show they are measured
// again where they stand every half second, as what they must leave free can
// be drawn after them (a page's buttons once its table is read, a viewer's
// once its file is).

import { useEffect, useRef, useState } from "react";
import { useSonner, type ToasterProps } from "sonner";
import { DIALOG_TOAST_OFFSET, TOAST_MOBILE_OFFSET, TOAST_OFFSET } from "./layoutMetrics";
import { TOAST_PLACES, coveredControls, nextToastPlace, type Box } from "./toastPlacement";

const OPEN_DIALOGS = '[role="dialog"][data-state="open"], [role="alertdialog"][data-state="open"]';
/** Menus, select lists and popovers: floating content the component kit wraps. Popovers are dialogs too. */
const FLOATING_WRAPPER = "[data-radix-popper-content-wrapper]";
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
/** The controls of the navigation bar and of the pages' headers. */
const HEADER_CONTROLS = CONTROLS.split(", ")
  .map((control) => `header ${control}`)
  .join(", ");
/**
 * What is kept free as a whole: the updater's pill and card, the connection
 * badge, the side bar's links, a table's page buttons and the statement
 * lines' tool bar.
 */
const KEPT_FREE = "[data-toast-free]";
/** How often shown toasts are measured again where they stand. */
const REMEASURE_MS = 500;
/** Frames to wait for toasts moved to a new place to be drawn there. */
const MOUNT_FRAMES = 10;

function openModalDialogs(): Element[] {
  return [...document.querySelectorAll(OPEN_DIALOGS)].filter((dialog) => dialog.closest(FLOATING_WRAPPER) === null);
}

/** Open menus, lists and popovers; a tooltip comes and goes with the pointer and moves no toast. */
function openFloating(): Element[] {
  return [...document.querySelectorAll(`${FLOATING_WRAPPER} > *`)].filter(
    (content) => content.getAttribute("role") !== "tooltip" && content.querySelector('[role="tooltip"]') === null,
  );
}

const drawn = (box: DOMRect) => box.width > 0 && box.height > 0;
const boxesOf = (elements: Iterable<Element>): Box[] =>
  [...elements].map((element) => element.getBoundingClientRect()).filter(drawn);

/** A dialog's title, as the dialog names it. */
function dialogTitles(dialog: Element): Element[] {
  const ids = (dialog.getAttribute("aria-labelledby") ?? "").split(/\s+/).filter(Boolean);
  return ids.map((id) => document.getElementById(id)).filter((title) => title !== null);
}

/** The boxes the toasts must leave free. */
function keptFreeBoxes(): Box[] {
  const dialogs = openModalDialogs();
  const beneath =
    dialogs.length > 0
      ? dialogs.flatMap((dialog) => [...dialog.querySelectorAll(CONTROLS), ...dialogTitles(dialog)])
      : [...document.querySelectorAll(HEADER_CONTROLS), ...document.querySelectorAll(KEPT_FREE)];
  return boxesOf([...beneath, ...openFloating()]);
}

/** The shown toasts' boxes, or null while one of them is still being drawn at its place. */
function toastBoxes(): Box[] | null {
  const toasts = [...document.querySelectorAll('[data-sonner-toast]:not([data-visible="false"]):not([data-removed="true"])')];
  if (toasts.some((toast) => toast.getAttribute("data-mounted") !== "true")) return null;
  return boxesOf(toasts);
}

/**
 * A count that goes up whenever a dialog, menu or popover opened or closed
 * (the kit draws them in portals, children of the body that come and go with
 * them) or the window changed its size; and whether a modal dialog is open.
 */
function useLayoutChanges(): { changes: number; dialogOpen: boolean } {
  const [changes, setChanges] = useState(0);
  const [dialogOpen, setDialogOpen] = useState(false);
  useEffect(() => {
    // What is open: a tooltip coming and going with the pointer changes nothing here.
    let open: Element[] = [];
    const changed = (resized: boolean) => {
      const dialogs = openModalDialogs();
      const now = [...dialogs, ...openFloating()];
      if (!resized && now.length === open.length && now.every((element, index) => element === open[index])) return;
      open = now;
      setDialogOpen(dialogs.length > 0);
      setChanges((count) => count + 1);
    };
    const portalsChanged = () => changed(false);
    const resized = () => changed(true);
    changed(true);
    const observer = new MutationObserver(portalsChanged);
    observer.observe(document.body, { childList: true });
    window.addEventListener("resize", resized);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", resized);
    };
  }, []);
  return { changes, dialogOpen };
}

export interface ToastPlacement {
  position: NonNullable<ToasterProps["position"]>;
  offset: NonNullable<ToasterProps["offset"]>;
  mobileOffset: NonNullable<ToasterProps["mobileOffset"]>;
}

export function useToastPlacement(): ToastPlacement {
  const { toasts } = useSonner();
  const { changes, dialogOpen } = useLayoutChanges();
  const [place, setPlace] = useState(0);
  /** What was covered at each place tried since the last change of the layout or of the toasts. */
  const covered = useRef<(number | undefined)[]>([]);
  const count = toasts.length;
  // With every toast gone, the next one starts again at the first place; so
  // do the shown ones once the layout changed.
  const [searchedFor, setSearchedFor] = useState(changes);
  if (searchedFor !== changes) {
    setSearchedFor(changes);
    setPlace(0);
  } else if (count === 0 && place !== 0) setPlace(0);

  useEffect(() => {
    covered.current = [];
  }, [changes, count]);

  useEffect(() => {
    if (count === 0) return;
    let frame = 0;
    let waited = 0;
    const measure = () => {
      const shown = toastBoxes();
      if (shown === null && waited++ < MOUNT_FRAMES) {
        frame = requestAnimationFrame(measure);
        return;
      }
      covered.current[place] = coveredControls(shown ?? [], keptFreeBoxes());
      const next = nextToastPlace(covered.current, place, TOAST_PLACES.length);
      if (next !== place) setPlace(next);
    };
    frame = requestAnimationFrame(measure);
    const again = setInterval(() => {
      cancelAnimationFrame(frame);
      waited = 0;
      frame = requestAnimationFrame(measure);
    }, REMEASURE_MS);
    return () => {
      cancelAnimationFrame(frame);
      clearInterval(again);
    };
  }, [changes, count, place]);

  const position = TOAST_PLACES[place];
  if (!dialogOpen) return { position, offset: TOAST_OFFSET, mobileOffset: TOAST_MOBILE_OFFSET };
  return { position, offset: DIALOG_TOAST_OFFSET, mobileOffset: DIALOG_TOAST_OFFSET };
}
