// Operating-system notifications through the native notification plug-in.

import { logger } from "@/lib/logger";
import { isPermissionGranted, requestPermission, sendNotification } from "@/lib/native";

/** The most of a title and of a body passed on to the system. */
export const OS_TITLE_MAX = 200;
export const OS_BODY_MAX = 1000;

/** Text from the server made fit for the system: no control characters but line breaks, cut to `max`. */
export function osNotificationText(text: string, max: number): string {
  const clean = text.replace(/\r\n?/g, "\n").replace(/[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/g, " ");
  const chars = Array.from(clean);
  return chars.length <= max ? clean : `${chars.slice(0, max - 1).join("")}…`;
}

export const OS_NOTIFICATION_FAILED = "Failed to send OS notification:";

/**
 * Shows an operating-system notification once the system allows them (asking
 * for permission when needed). Never fails: a refusal is skipped silently, a
 * failure logged with `failureText`.
 */
export async function sendOsNotification(
  title: string,
  body: string,
  failureText: string = OS_NOTIFICATION_FAILED,
): Promise<void> {
  try {
    if (!(await isPermissionGranted()) && (await requestPermission()) !== "granted") return;
    await sendNotification({ title: osNotificationText(title, OS_TITLE_MAX), body: osNotificationText(body, OS_BODY_MAX) });
  } catch (failure) {
    logger.error(failureText, failure);
  }
}
