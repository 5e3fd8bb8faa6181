"use client";

// The row alert tooltip: one floating box on the document body, moved and
// filled directly, so pointer movement redraws no row. The body's pointer
// events are handled in one place and find their row by `data-row-id`. The
// box stays off the table's header and off a row being edited: it is not
// shown while a row form is open, goes below its anchor where above would
// reach the header, and leaves as soon as the pointer is anywhere else. It is
// one tooltip at a time with the controls' own hints: not over a control
// that has one (a posting flag's buttons, the copy narration button), nor
// while a hint shows; nor over text whose tooltip the engine draws from its
// title (a narration's whole text, an empty cell's mark).

import { useCallback, useEffect, useRef, type PointerEvent } from "react";
import { HINT_TRIGGER } from "@/components/ui/tooltip";
import { measureZoomScale } from "@/lib/viewDensity";
import type { RowAlert } from "../rules/rowAlerts";
import { DOCS_COLUMN } from "./columnLayout";

/** The box sits this many pixels above (or, below the header, beneath) its anchor. */
const GAP_PX = 8;

type Colours = { background: string; border: string; color: string };

/** Amber for warnings, blue for information: pale boxes in the light theme, deep ones in the dark. */
const SEVERITY_STYLES: Readonly<Record<"light" | "dark", Readonly<Record<RowAlert["severity"], Colours>>>> = {
  light: {
    warning: { background: "#fffbeb", border: "#fcd34d", color: "#92400e" },
    info: { background: "#eff6ff", border: "#93c5fd", color: "#1e40af" },
  },
  dark: {
    warning: { background: "#451a03", border: "#b45309", color: "#fde68a" },
    info: { background: "#172554", border: "#1d4ed8", color: "#bfdbfe" },
  },
};

/** The box's colours for an alert in the theme the page shows now (the root's class). */
function alertColours(severity: RowAlert["severity"]): Colours {
  const theme = SEVERITY_STYLES[document.documentElement.classList.contains("dark") ? "dark" : "light"];
  return theme[severity] ?? theme.warning;
}

function createBox(): HTMLDivElement {
  const box = document.createElement("div");
  box.setAttribute("role", "tooltip");
  box.setAttribute("data-row-alert-tooltip", "");
  Object.assign(box.style, {
    position: "fixed",
    zIndex: "2147483647",
    pointerEvents: "none",
    display: "none",
    transform: "translate(-50%, -100%)",
    borderRadius: "6px",
    borderWidth: "1px",
    borderStyle: "solid",
    padding: "6px 12px",
    fontSize: "12px",
    fontWeight: "700",
    lineHeight: "1.3",
    whiteSpace: "nowrap",
    boxShadow: "0 4px 12px rgba(0, 0, 0, 0.12)",
  } satisfies Partial<CSSStyleDeclaration>);
  return box;
}

function dialogOpen(): boolean {
  return document.querySelector('[role="dialog"][data-state="open"], [role="alertdialog"][data-state="open"]') !== null;
}

/** A control's hint that shows, opened by the pointer or the keyboard focus. */
const OPEN_HINT = `${HINT_TRIGGER}[data-state="delayed-open"], ${HINT_TRIGGER}[data-state="instant-open"]`;

/** An element whose tooltip the engine draws itself, from its title. */
const TITLED = '[title]:not([title=""])';

/** Where the box is anchored: the horizontal centre, and the top and bottom of what it explains. */
interface Anchor {
  x: number;
  top: number;
  bottom: number;
}

/** The lower edge of the table's header row, which the box must not cover. */
function headerBottom(body: Element): number {
  const head = body.closest("table")?.querySelector("thead");
  return head ? head.getBoundingClientRect().bottom : Number.NEGATIVE_INFINITY;
}

/**
 * Handlers for the table body that show a row's alert above the cell the
 * pointer enters, then above the pointer as it moves; hidden over the
 * documents cell, when the pointer leaves the body, and at any click or
 * press. `alertOf` gives the alert of a row id.
 */
export function useRowAlertTooltip(alertOf: (rowId: string) => RowAlert | undefined) {
  const box = useRef<HTMLDivElement | null>(null);
  const visible = useRef(false);
  const scale = useRef({ sx: 1, sy: 1 });
  /** The table body the box belongs to while it shows. */
  const owner = useRef<Element | null>(null);
  const lookup = useRef(alertOf);
  useEffect(() => {
    lookup.current = alertOf;
  });

  const hide = useCallback(() => {
    visible.current = false;
    owner.current = null;
    if (box.current) box.current.style.display = "none";
  }, []);

  useEffect(() => {
    const element = createBox();
    document.body.appendChild(element);
    box.current = element;
    // The pointer anywhere but over the body, the rows moving under a still
    // pointer, a key, or the window losing the pointer or the focus: the box goes.
    const leftBody = (event: Event) => {
      if (!visible.current) return;
      const target = event.target;
      if (!(target instanceof Node) || !owner.current?.contains(target)) hide();
    };
    const leftWindow = (event: MouseEvent) => {
      if (event.relatedTarget === null) hide();
    };
    const whenShown = () => {
      if (visible.current) hide();
    };
    const listeners: [string, EventListener][] = [
      ["pointerdown", hide],
      ["click", hide],
      ["pointermove", leftBody],
      ["scroll", whenShown],
      ["keydown", whenShown],
      ["blur", whenShown],
    ];
    for (const [type, listener] of listeners) window.addEventListener(type, listener, { capture: true, passive: true });
    document.addEventListener("mouseout", leftWindow);
    return () => {
      for (const [type, listener] of listeners) window.removeEventListener(type, listener, { capture: true });
      document.removeEventListener("mouseout", leftWindow);
      element.remove();
      box.current = null;
      hide();
    };
  }, [hide]);

  const show = useCallback(
    (alert: RowAlert, body: Element, anchor: Anchor) => {
      const element = box.current;
      if (!element) return;
      // Not over a dialog, nor while a row of this table is being edited or added, nor beside a control's hint.
      if (dialogOpen() || body.querySelector("tr[data-row-form]") || document.querySelector(OPEN_HINT)) {
        hide();
        return;
      }
      owner.current = body;
      // Text only: record text never becomes markup.
      element.textContent = alert.message;
      const colours = alertColours(alert.severity);
      element.style.background = colours.background;
      element.style.borderColor = colours.border;
      element.style.color = colours.color;
      if (!visible.current) {
        element.style.display = "block";
        scale.current = measureZoomScale(element);
        visible.current = true;
      }
      // Above the anchor, unless that reaches the header: then beneath it.
      const height = element.getBoundingClientRect().height;
      const above = anchor.top - GAP_PX - height >= headerBottom(body);
      element.style.transform = above ? "translate(-50%, -100%)" : "translate(-50%, 0)";
      element.style.left = `${anchor.x / scale.current.sx}px`;
      element.style.top = `${(above ? anchor.top - GAP_PX : anchor.bottom + GAP_PX) / scale.current.sy}px`;
    },
    [hide],
  );

  /**
   * The alert of the row under the event and the cell, or nothing over the
   * documents cell, a control with a hint of its own, text with a title, a
   * row without one, or a row form.
   */
  const target = (event: PointerEvent<HTMLElement>) => {
    const element = event.target as Element;
    if (element.closest?.(HINT_TRIGGER)) return null;
    const cell = element.closest?.("td");
    const row = cell?.closest("tr[data-row-id]:not([data-row-form])");
    if (!cell || !row) return null;
    const titled = element.closest(TITLED);
    if (titled && row.contains(titled)) return null;
    const alert = lookup.current(row.getAttribute("data-row-id") ?? "");
    if (!alert || cell.getAttribute("data-column-id") === DOCS_COLUMN) return null;
    return { alert, cell };
  };

  const onPointerOver = (event: PointerEvent<HTMLElement>) => {
    const found = target(event);
    if (!found) return hide();
    const rect = found.cell.getBoundingClientRect();
    show(found.alert, event.currentTarget, { x: rect.left + rect.width / 2, top: rect.top, bottom: rect.bottom });
  };

  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const found = target(event);
    if (!found) return hide();
    const rect = found.cell.getBoundingClientRect();
    show(found.alert, event.currentTarget, { x: event.clientX, top: event.clientY, bottom: rect.bottom });
  };

  return { onPointerOver, onPointerMove, onPointerLeave: hide, hide };
}
