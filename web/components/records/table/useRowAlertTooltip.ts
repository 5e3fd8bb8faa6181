"use client";

// The row alert tooltip: one floating box on the document body, moved and
// filled directly, so pointer movement redraws no row. The body's pointer
// events are handled in one place and find their row by `data-row-id`.

import { useCallback, useEffect, useRef, type PointerEvent } from "react";
import { measureZoomScale } from "@/lib/viewDensity";
import type { RowAlert } from "../rules/rowAlerts";
import { DOCS_COLUMN } from "./columnLayout";

/** The box sits this many pixels above its anchor point. */
const GAP_PX = 8;

const SEVERITY_STYLES: Readonly<Record<RowAlert["severity"], { background: string; border: string; color: string }>> = {
  warning: { background: "#fffbeb", border: "#fcd34d", color: "#92400e" },
  info: { background: "#eff6ff", border: "#93c5fd", color: "#1e40af" },
};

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
  const lookup = useRef(alertOf);
  useEffect(() => {
    lookup.current = alertOf;
  });

  const hide = useCallback(() => {
    visible.current = false;
    if (box.current) box.current.style.display = "none";
  }, []);

  useEffect(() => {
    const element = createBox();
    document.body.appendChild(element);
    box.current = element;
    window.addEventListener("pointerdown", hide, true);
    window.addEventListener("click", hide, true);
    return () => {
      window.removeEventListener("pointerdown", hide, true);
      window.removeEventListener("click", hide, true);
      element.remove();
      box.current = null;
      visible.current = false;
    };
  }, [hide]);

  const show = useCallback(
    (alert: RowAlert, x: number, y: number) => {
      const element = box.current;
      if (!element) return;
      if (dialogOpen()) {
        hide();
        return;
      }
      // Text only: record text never becomes markup.
      element.textContent = alert.message;
      const colours = SEVERITY_STYLES[alert.severity] ?? SEVERITY_STYLES.warning;
      element.style.background = colours.background;
      element.style.borderColor = colours.border;
      element.style.color = colours.color;
      if (!visible.current) {
        element.style.display = "block";
        scale.current = measureZoomScale(element);
        visible.current = true;
      }
      element.style.left = `${x / scale.current.sx}px`;
      element.style.top = `${(y - GAP_PX) / scale.current.sy}px`;
    },
    [hide],
  );

  /** The alert of the row under the event and the cell, or nothing over the documents cell or a row without one. */
  const target = (event: PointerEvent<HTMLElement>) => {
    const cell = (event.target as Element).closest?.("td");
    const row = cell?.closest("tr[data-row-id]");
    if (!cell || !row) return null;
    const alert = lookup.current(row.getAttribute("data-row-id") ?? "");
    if (!alert || cell.getAttribute("data-column-id") === DOCS_COLUMN) return null;
    return { alert, cell };
  };

  const onPointerOver = (event: PointerEvent<HTMLElement>) => {
    const found = target(event);
    if (!found) return hide();
    const rect = found.cell.getBoundingClientRect();
    show(found.alert, rect.left + rect.width / 2, rect.top);
  };

  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const found = target(event);
    if (!found) return hide();
    show(found.alert, event.clientX, event.clientY);
  };

  return { onPointerOver, onPointerMove, onPointerLeave: hide, hide };
}
