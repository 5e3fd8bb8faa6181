// A dialog opened without a trigger (from a row, from a cell) has nowhere to
// give the focus back when it closes, and the focus falls to the page. Once
// the dialog is gone, this puts it on the element the user came from.

export function refocusWhenLost(target: () => HTMLElement | null | undefined): void {
  setTimeout(() => {
    const active = document.activeElement;
    if (active && active !== document.body) return;
    target()?.focus();
  }, 0);
}
