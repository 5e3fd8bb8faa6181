// Sizes the shell's parts share, so that what is placed around the navigation
// bar follows its height.

/** Height of the navigation bar on top of the main pages. */
export const NAVBAR_HEIGHT = "3.5rem";

/** Gap between the navigation bar and the toasts below it. */
const TOAST_GAP = "0.25rem";

/**
 * Where the toast host stands: top right, just below the navigation bar, so
 * that no toast covers the user, sign-out or the year selector, and a toast
 * of one line stays beside a page's title, above its toolbar. The same in a
 * narrow window, where the toast host uses its own offsets.
 */
export const TOAST_OFFSET = { top: `calc(${NAVBAR_HEIGHT} + ${TOAST_GAP})`, right: "24px" } as const;
export const TOAST_MOBILE_OFFSET = { top: `calc(${NAVBAR_HEIGHT} + ${TOAST_GAP})`, right: "16px", left: "16px" } as const;
