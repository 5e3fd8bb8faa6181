"use client";

// Turns the server's notification events into operating-system notifications
// and toasts, each shown once per session, and catches up on the ones missed
// while away after each sign-in and reconnection, once the session gate has
// found the user signed in on the connection. Renders nothing.

import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect, useState, useSyncExternalStore } from "react";
import { toast } from "sonner";
import { ACTION_ITEMS_CHANGED, NOTIFICATION, PAYMENT_ACTION_NEEDED, REMINDER_TRIGGERED, onWindowEvent } from "@/lib/events";
import { refreshActionItems } from "@/lib/notifications/actionInbox";
import { fetchPendingNotifications, markNotificationsRead } from "@/lib/notifications/commands";
import { Notifier } from "@/lib/notifications/notifier";
import { sendOsNotification } from "@/lib/notifications/osNotification";
import { currentUserQuery, useCurrentUser } from "@/lib/queries";
import { isUserKnown, onSessionEnded, onSignedIn, onUserKnownChange } from "@/lib/session";

function createNotifier(client: QueryClient): Notifier {
  return new Notifier({
    sendOs: sendOsNotification,
    toast: (text, description) => void toast.warning(text, { description }),
    refreshInbox: () => void refreshActionItems(client),
    getPending: fetchPendingNotifications,
    markRead: markNotificationsRead,
  });
}

/** The page load's notifier, listening to the server's events while mounted. */
function useNotifier(client: QueryClient): Notifier {
  const [notifier] = useState(() => createNotifier(client));
  useEffect(() => {
    const stops = [
      onWindowEvent(NOTIFICATION, (detail) => notifier.onNotification(detail)),
      onWindowEvent(PAYMENT_ACTION_NEEDED, (detail) => notifier.onPaymentActionNeeded(detail)),
      onWindowEvent(REMINDER_TRIGGERED, (detail) => notifier.onReminderTriggered(detail)),
      onWindowEvent(ACTION_ITEMS_CHANGED, () => void refreshActionItems(client)),
    ];
    return () => stops.forEach((stop) => stop());
  }, [notifier, client]);
  return notifier;
}

/**
 * The notifier follows the signed-in user of the query cache, read again at
 * every sign-in; the end of a session forgets the user and what was shown to
 * them. Once the session gate knows a user on the connection (`isUserKnown`)
 * the notifications missed meanwhile are caught up: once per sign-in, after
 * it, and again after each reconnection that kept the session; a catch-up
 * the connection or the user changed under shows nothing.
 */
function useSessionFollowUp(notifier: Notifier, client: QueryClient): void {
  const userKnown = useSyncExternalStore(onUserKnownChange, isUserKnown, isUserKnown);
  const user = useCurrentUser() ?? null;
  const userId = user?.id;

  useEffect(() => {
    notifier.follow(user);
  }, [notifier, user]);

  useEffect(() => {
    if (!userKnown || userId === undefined) return;
    let current = true;
    void notifier.catchUp(() => current);
    return () => {
      current = false;
    };
  }, [notifier, userKnown, userId]);

  useEffect(() => {
    const stopEnded = onSessionEnded(() => notifier.reset());
    const stopSignedIn = onSignedIn(() => void client.invalidateQueries({ queryKey: currentUserQuery().queryKey }));
    return () => {
      stopEnded();
      stopSignedIn();
    };
  }, [notifier, client]);
}

export function NotificationProvider(): null {
  const client = useQueryClient();
  const notifier = useNotifier(client);
  useSessionFollowUp(notifier, client);
  return null;
}
