// Sizes the shell's parts share, so that what is placed around the navigation
// bar follows its height.

/** Height of the navigation bar on top of the main pages. */
export const NAVBAR_HEIGHT = "3.5rem";

/** Gap between the navigation bar and the toasts below it. */
const TOAST_GAP = "0.25rem";

/**
 * The toast host's distance from the window's edges: at the top just below
 * the navigation bar, so that no toast covers its controls; the same in a
 * narrow window, where the toast host uses its own offsets.
 */
export const TOAST_OFFSET = {
  top: `calc(${NAVBAR_HEIGHT} + ${TOAST_GAP})`,
  right: "24px",
  bottom: "24px",
  left: "24px",
} as const;
export const TOAST_MOBILE_OFFSET = {
  top: `calc(${NAVBAR_HEIGHT} + ${TOAST_GAP})`,
  right: "16px",
  bottom: "16px",
  left: "16px",
} as const;

/**
 * Room kept free below the pages for the connection badge at the bottom left
 * (its height and its offset from the window's edge), so that it covers
 * nothing of a page, such as a table's page buttons or its scroll bar.
 */
export const CONNECTION_BADGE_ROOM = "2.5rem";

/**
 * Offsets of the toast host while a modal dialog is open: the navigation bar
 * is out of use behind it, so toasts may stand near any edge of the window.
 */
export const DIALOG_TOAST_OFFSET = "12px";
