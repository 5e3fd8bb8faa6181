"use client";

// The notifications inbox of the navigation bar: a bell with the number of
// outstanding action items, and the panel that lists them.

import * as DialogPrimitive from "@radix-ui/react-dialog";
import { Bell, CheckCircle2, Loader2, RefreshCw, X } from "lucide-react";
import { usePathname, useRouter } from "next/navigation";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { requestRecordFocus } from "@/components/records/table/recordFocus";
import { requestLeave } from "@/lib/leaveGuard";
import { useActionInbox, useDailyInboxRefresh, type ActionInboxView } from "@/lib/notifications/actionInbox";
import { inboxBadgeText, inboxButtonTitle, inboxSummaryText } from "@/lib/notifications/rules";
import { ActionItemCard } from "./ActionItemCard";

/** Shows an item's record: the focus is asked for first, so that the page serves it once its records arrive. */
function useOpenRecord(close: () => void) {
  const router = useRouter();
  const pathname = usePathname();
  return ({ route, recordId }: { route: string; recordId: string }) => {
    close();
    if (route === pathname) {
      requestRecordFocus(recordId);
      return;
    }
    // Unsaved work on the page is saved or asked about before it is left.
    requestLeave(() => {
      requestRecordFocus(recordId);
      router.push(route);
    });
  };
}

function InboxBody({ inbox, onOpen }: { inbox: ActionInboxView; onOpen: ReturnType<typeof useOpenRecord> }) {
  if (inbox.count === 0 && inbox.loading) {
    return (
      <div className="flex flex-1 items-center justify-center" role="status" aria-label="Loading">
        <Loader2 className="size-6 animate-spin text-muted-foreground" />
      </div>
    );
  }
  if (inbox.count === 0) {
    return (
      <div className="flex flex-1 flex-col items-center justify-center gap-2 px-6 text-center">
        <CheckCircle2 aria-hidden className="size-8 text-green-600" />
        <p className="font-medium">Nothing needs action today.</p>
        <p className="text-sm text-muted-foreground">
          Outstanding payments, receipts and reminders reappear here each morning until they are handled.
        </p>
      </div>
    );
  }
  return (
    <ul className="flex-1 space-y-2 overflow-y-auto p-4" aria-label="Action items">
      {inbox.items.map((item) => (
        <ActionItemCard key={item.id} item={item} onOpen={onOpen} onDone={(id) => void inbox.dismiss(id)} />
      ))}
    </ul>
  );
}

function InboxPanel({ inbox, close }: { inbox: ActionInboxView; close: () => void }) {
  const onOpen = useOpenRecord(close);
  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/30" />
      <DialogPrimitive.Content
        className="fixed inset-y-0 right-0 z-50 flex w-full max-w-md flex-col border-l bg-background shadow-lg"
        data-testid="notifications-panel"
      >
        <div className="flex items-start gap-2 border-b p-4">
          <div className="min-w-0 flex-1">
            <DialogPrimitive.Title className="text-lg font-semibold">Notifications</DialogPrimitive.Title>
            <DialogPrimitive.Description className="text-sm text-muted-foreground">
              {inboxSummaryText(inbox.count)}
            </DialogPrimitive.Description>
          </div>
          <Button variant="outline" size="sm" onClick={() => void inbox.refresh()} aria-busy={inbox.loading}>
            <RefreshCw className={inbox.loading ? "animate-spin" : undefined} />
            Refresh
          </Button>
          <DialogPrimitive.Close asChild>
            <Button variant="ghost" size="sm">
              <X />
              Close
            </Button>
          </DialogPrimitive.Close>
        </div>
        <InboxBody inbox={inbox} onOpen={onOpen} />
        {inbox.count > 0 && (
          <div className="flex items-center gap-2 border-t p-4 text-sm text-muted-foreground">
            <span className="flex-1">The list resets every day at midnight.</span>
            <Button variant="outline" size="sm" onClick={() => void inbox.dismissAll()}>
              Clear all
            </Button>
          </div>
        )}
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
}

export function NotificationsInbox() {
  // The list is read when the bar first shows, at each opening and again each day just after midnight.
  const inbox = useActionInbox();
  useDailyInboxRefresh();
  const [open, setOpen] = useState(false);

  const onOpenChange = (next: boolean) => {
    if (next && !open) void inbox.refresh();
    setOpen(next);
  };

  const title = inboxButtonTitle(inbox.count);
  const badge = inboxBadgeText(inbox.count);
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <Tooltip>
        <TooltipTrigger asChild>
          <DialogPrimitive.Trigger asChild>
            <Button variant="ghost" size="icon" className="relative" aria-label={title} data-testid="notifications-button">
              <Bell />
              {badge && (
                <span
                  aria-hidden
                  className="absolute -top-0.5 -right-0.5 min-w-4 rounded-full bg-red-600 px-1 text-center text-[10px] leading-4 font-semibold text-white"
                  data-testid="notifications-badge"
                >
                  {badge}
                </span>
              )}
            </Button>
          </DialogPrimitive.Trigger>
        </TooltipTrigger>
        <TooltipContent>{title}</TooltipContent>
      </Tooltip>
      {open && <InboxPanel inbox={inbox} close={() => setOpen(false)} />}
    </DialogPrimitive.Root>
  );
}
