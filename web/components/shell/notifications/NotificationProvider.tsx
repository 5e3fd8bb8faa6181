"use client";

// Turns the server's notification events into operating-system notifications
// and toasts, each shown once per session, and catches up on the ones missed
// while away after each sign-in and reconnection. Renders nothing.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { useWs } from "@/components/connection";
import { ACTION_ITEMS_CHANGED, NOTIFICATION, PAYMENT_ACTION_NEEDED, REMINDER_TRIGGERED, onWindowEvent } from "@/lib/events";
import { refreshActionInbox } from "@/lib/notifications/actionInbox";
import { fetchCurrentUser, fetchPendingNotifications, markNotificationsRead } from "@/lib/notifications/commands";
import { Notifier } from "@/lib/notifications/notifier";
import { sendOsNotification } from "@/lib/notifications/osNotification";
import { onSessionEnded, onSignedIn } from "@/lib/session";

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
 * Who is signed in, read on every change of the connection and again after
 * every sign-in (an answer that comes after the next of these is dropped, a
 * failure keeps the user known). With a user on an open connection the
 * notifications missed meanwhile are caught up: once per sign-in, after it,
 * and again after each reconnection. The end of a session forgets the user.
 */
function useSessionFollowUp(notifier: Notifier): void {
  const connected = useWs().status.connected;
  const isConnected = useRef(connected);
  const generation = useRef(0);

  const follow = useCallback(() => {
    const current = ++generation.current;
    const isCurrent = () => generation.current === current;
    const afterRead = () => {
      if (isCurrent() && isConnected.current && notifier.user) void notifier.catchUp(isCurrent);
    };
    fetchCurrentUser().then((user) => {
      if (!isCurrent()) return;
      notifier.user = user;
      afterRead();
    }, afterRead);
  }, [notifier]);

  useEffect(() => {
    isConnected.current = connected;
    follow();
  }, [connected, follow]);

  useEffect(() => {
    const stopEnded = onSessionEnded(() => {
      generation.current++;
      notifier.reset();
    });
    const stopSignedIn = onSignedIn(follow);
    return () => {
      stopEnded();
      stopSignedIn();
    };
  }, [notifier, follow]);
}

export function NotificationProvider(): null {
  const notifier = useNotifier();
  useSessionFollowUp(notifier);
  return null;
}
