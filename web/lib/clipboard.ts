/**
 * Copies text to the clipboard: through the asynchronous clipboard interface
 * when it exists and succeeds, else through a hidden text area and the
 * document's copy command. Yields whether the text was copied: false for an
 * empty text, and when the text area could not hold the selection or the
 * copy command did not run.
 */
export async function copyToClipboard(text: string): Promise<boolean> {
  if (text === "") return false;
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return true;
    }
  } catch {
    // Denied or unavailable: try the copy command.
  }
  return copyByCommand(text);
}

/** The hidden text area's way: selects the text in it and runs the copy command. */
function copyByCommand(text: string): boolean {
  const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  // A modal dialog takes the focus back from anything outside it: the text area goes inside it.
  const host = before?.closest('[role="dialog"], [role="alertdialog"]') ?? document.body;
  const area = document.createElement("textarea");
  area.value = text;
  area.readOnly = true;
  area.setAttribute("aria-hidden", "true");
  area.tabIndex = -1;
  area.style.position = "fixed";
  area.style.left = "-9999px";
  area.style.top = "0";
  let copied = false;
  const onCopy = (event: ClipboardEvent) => {
    copied = true;
    // The copy is of this text, whatever else a page handler did to the selection.
    if (event.clipboardData) {
      event.clipboardData.setData("text/plain", text);
      event.preventDefault();
    }
  };
  try {
    host.appendChild(area);
    area.focus({ preventScroll: true });
    area.select();
    const selected = document.activeElement === area && area.selectionStart === 0 && area.selectionEnd === text.length;
    if (!selected) return false;
    document.addEventListener("copy", onCopy, true);
    return document.execCommand("copy") && copied;
  } catch {
    return false;
  } finally {
    document.removeEventListener("copy", onCopy, true);
    area.remove();
    if (before?.isConnected && document.activeElement !== before) before.focus({ preventScroll: true });
  }
}
