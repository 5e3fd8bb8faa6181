"use client";

import {
  cloneElement,
  useCallback,
  useState,
  type ComponentProps,
  type KeyboardEvent,
  type PointerEvent,
  type ReactElement,
  type ReactNode,
} from "react";
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from "@/components/ui/dropdown-menu";

const OPENING_KEYS = new Set(["Enter", " ", "ArrowDown"]);

/**
 * A menu or popover that a table shows by the dozen is mounted only once it
 * is first opened; until then its trigger is a plain button. `openOnPointer`
 * suits menus (opened on the press), `openOnClick` popovers (opened on the
 * click, which must not reach the freshly mounted trigger as well).
 */
export function useLazyOverlay() {
  const [mounted, setMounted] = useState(false);
  const [open, setOpen] = useState(false);
  const activate = useCallback(() => {
    setMounted(true);
    setOpen(true);
  }, []);
  const openOnPointer = useCallback(
    (event: { button: number; ctrlKey: boolean; preventDefault(): void }) => {
      if (event.button !== 0 || event.ctrlKey) return;
      event.preventDefault();
      activate();
    },
    [activate],
  );
  const openOnKey = useCallback(
    (event: KeyboardEvent) => {
      if (!OPENING_KEYS.has(event.key)) return;
      event.preventDefault();
      activate();
    },
    [activate],
  );
  return { mounted, open, setOpen, openOnPointer, openOnKey, openOnClick: activate };
}

type TriggerProps = {
  onPointerDown?: (event: PointerEvent<HTMLElement>) => void;
  onKeyDown?: (event: KeyboardEvent<HTMLElement>) => void;
};

export interface LazyDropdownMenuProps {
  /** The button that opens the menu; its own press and key handlers keep running. */
  trigger: ReactElement<TriggerProps>;
  /** Props of the menu's content (alignment, class names). */
  content?: Omit<ComponentProps<typeof DropdownMenuContent>, "children">;
  /** The menu's items. */
  children: ReactNode;
}

/** A dropdown menu mounted only once it is first opened. */
export function LazyDropdownMenu({ trigger, content, children }: LazyDropdownMenuProps) {
  const menu = useLazyOverlay();
  if (!menu.mounted) {
    const own = trigger.props;
    return cloneElement(trigger, {
      onPointerDown: (event: PointerEvent<HTMLElement>) => {
        own.onPointerDown?.(event);
        menu.openOnPointer(event);
      },
      onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
        own.onKeyDown?.(event);
        menu.openOnKey(event);
      },
    });
  }
  return (
    <DropdownMenu open={menu.open} onOpenChange={menu.setOpen}>
      <DropdownMenuTrigger asChild>{trigger}</DropdownMenuTrigger>
      <DropdownMenuContent {...content}>{children}</DropdownMenuContent>
    </DropdownMenu>
  );
}
