// The native services the interface uses, over the bridge: message boxes,
// operating-system notifications, links in the system browser, and files
// dropped on the window.
import { invoke, listen, type UnlistenFn } from "./bridge";

export type MessageKind = "info" | "warning" | "error";

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
}

/**
 * Asks a question in a native message box with OK and Cancel; resolves with
 * true only when OK was chosen.
 */
export async function confirm(text: string, options: MessageOptions = {}): Promise<boolean> {
  const answer = await invoke<string>("plugin:dialog|message", { message: text, ...options, buttons: "OkCancel" });
  return answer === "Ok";
}

export function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>("plugin:notification|is_permission_granted");
}

export function requestPermission(): Promise<"granted" | "denied" | "default"> {
  return invoke("plugin:notification|request_permission");
}

/** Shows an operating-system notification. */
export async function sendNotification(options: { title: string; body?: string }): Promise<void> {
  await invoke("plugin:notification|notify", { title: options.title, body: options.body ?? "" });
}

/** Opens a web, mail or telephone link in the system's default handler. */
export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:shell|open", { path: url });
}

/** The event under which the window reports file drags. */
export const DRAG_DROP_EVENT = "velk://drag-drop";

export interface DropPosition {
  /** CSS pixels from the web view's top left corner. */
  x: number;
  y: number;
}

export type DragDropEvent =
  { type: "over"; position: DropPosition } | { type: "drop"; paths: string[]; position: DropPosition } | { type: "leave" };

/**
 * Follows files dragged over the window from other programs: "over" while
 * the pointer moves, "drop" with the files' paths (readable with
 * `read_file_bytes` for this run), "leave" when the drag left without a drop.
 */
export function onDragDropEvent(handler: (event: DragDropEvent) => void): Promise<UnlistenFn> {
  return listen<DragDropEvent>(DRAG_DROP_EVENT, (e) => handler(e.payload));
}

/** What a drop is answered with while an earlier dropped file is still being read. */
export function stillReadingMessage(name: string): string {
  return `Still reading ${name} — drop the next file once it is in`;
}

// The bytes of a file dropped on the window: one home, in the command layer.
export { readFileBytes } from "./api/connection";
