"use client";

import { useCallback, type RefObject } from "react";

/** The form's fields in document order: enabled inputs, selects and buttons, except buttons out of the tab order. */
export function formFields(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>("input, select, button")].filter((element) => {
    if ((element as HTMLInputElement).disabled) return false;
    return !(element instanceof HTMLButtonElement && element.tabIndex === -1);
  });
}

function move(root: Element | null, step: 1 | -1): void {
  if (!root) return;
  const fields = formFields(root);
  const index = fields.indexOf(document.activeElement as HTMLElement);
  if (index < 0) return;
  const target = fields[index + step];
  if (!target) return;
  target.focus();
  if (target instanceof HTMLInputElement) target.select();
}

/** Moves the focus to the next or previous field of the form inside `root`. */
export function useFormFieldNavigation(root: RefObject<Element | null>) {
  const focusNext = useCallback(() => move(root.current, 1), [root]);
  const focusPrev = useCallback(() => move(root.current, -1), [root]);
  return { focusNext, focusPrev };
}
