"use client";

import { AlertTriangle, Bell, Check, ExternalLink } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { actionItemKindLabel, actionItemTarget, timeOfDay } from "@/lib/notifications/rules";
import type { ActionItem } from "@/lib/types";

export const DONE_TOOLTIP = "Mark as handled — returns tomorrow if still outstanding";

export interface ActionItemCardProps {
  item: ActionItem;
  /** Opens the item's record; offered only for an item that leads to a records page. */
  onOpen: (target: { route: string; recordId: string }) => void;
  onDone: (id: string) => void;
}

/** One action item of the inbox: kind, title, time, body, "Open" and "Done". */
export function ActionItemCard({ item, onOpen, onDone }: ActionItemCardProps) {
  const target = actionItemTarget(item);
  const urgent = item.kind === "PAYMENT_ACTION_NEEDED";
  const Icon = urgent ? AlertTriangle : Bell;
  return (
    <li className="flex gap-3 rounded-md border p-3" data-testid="action-item" data-item-id={item.id}>
      <Icon
        aria-hidden
        className={urgent ? "mt-0.5 size-4 shrink-0 text-amber-500" : "mt-0.5 size-4 shrink-0 text-muted-foreground"}
      />
      <div className="min-w-0 flex-1 space-y-1">
        <div className="flex items-center gap-2">
          <span className="rounded-full border px-2 py-0.5 text-xs font-medium">{actionItemKindLabel(item)}</span>
          <span className="ml-auto text-xs text-muted-foreground tabular-nums">{timeOfDay(item.createdAt)}</span>
        </div>
        <p className="break-words text-sm font-medium">{item.title}</p>
        {item.body && <p className="break-words whitespace-pre-line text-sm text-muted-foreground">{item.body}</p>}
        <div className="flex justify-end gap-2 pt-1">
          {target && (
            <Button variant="outline" size="sm" onClick={() => onOpen(target)}>
              <ExternalLink />
              Open
            </Button>
          )}
          <Tooltip>
            <TooltipTrigger asChild>
              <Button variant="ghost" size="sm" aria-description={DONE_TOOLTIP} onClick={() => onDone(item.id)}>
                <Check />
                Done
              </Button>
            </TooltipTrigger>
            <TooltipContent>{DONE_TOOLTIP}</TooltipContent>
          </Tooltip>
        </div>
      </div>
    </li>
  );
}
