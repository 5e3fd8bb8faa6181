"use client";

// Turns the server's notification events into operating-system notifications
// and toasts, each shown once per page load, and catches up on the ones missed
// while away each time the connection comes up. Renders nothing.

import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { useWs } from "@/components/connection";
import { ACTION_ITEMS_CHANGED, NOTIFICATION, PAYMENT_ACTION_NEEDED, REMINDER_TRIGGERED, onWindowEvent } from "@/lib/events";
import { refreshActionInbox } from "@/lib/notifications/actionInbox";
import { fetchCurrentUser, fetchPendingNotifications, markNotificationsRead } from "@/lib/notifications/commands";
import { Notifier } from "@/lib/notifications/notifier";
import { sendOsNotification } from "@/lib/notifications/osNotification";

function createNotifier(): Notifier {
  return new Notifier({
    sendOs: sendOsNotification,
    toast: (text, description) => void toast.warning(text, { description }),
    refreshInbox: () => void refreshActionInbox(),
    getPending: fetchPendingNotifications,
    markRead: markNotificationsRead,
  });
}

/** The page load's notifier, listening to the server's events while mounted. */
function useNotifier(): Notifier {
  const [notifier] = useState(createNotifier);
  useEffect(() => {
    const stops = [
      onWindowEvent(NOTIFICATION, (detail) => notifier.onNotification(detail)),
      onWindowEvent(PAYMENT_ACTION_NEEDED, (detail) => notifier.onPaymentActionNeeded(detail)),
      onWindowEvent(REMINDER_TRIGGERED, (detail) => notifier.onReminderTriggered(detail)),
      onWindowEvent(ACTION_ITEMS_CHANGED, () => void refreshActionInbox()),
    ];
    return () => stops.forEach((stop) => stop());
  }, [notifier]);
  return notifier;
}

/**
 * On every change of the connection: asks who is signed in (an answer that
 * comes after the next change is dropped, a failure keeps the user known),
 * and once connected catches up on missed notifications.
 */
function useConnectionFollowUp(notifier: Notifier): void {
  const connected = useWs().status.connected;
  const generation = useRef(0);
  useEffect(() => {
    const current = ++generation.current;
    const isCurrent = () => generation.current === current;
    fetchCurrentUser().then(
      (user) => {
        if (isCurrent()) notifier.user = user;
      },
      () => undefined,
    );
    if (connected) void notifier.catchUp(isCurrent);
  }, [connected, notifier]);
}

export function NotificationProvider(): null {
  const notifier = useNotifier();
  useConnectionFollowUp(notifier);
  return null;
}
