"use client";

import { Activity } from "lucide-react";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { ActivityFeed } from "./ActivityFeed";
import { unseenBadgeText, useUnseenActivityCount } from "./unseenActivity";

/** The navigation bar's "Activity Log" button with its badge of unseen entries, and the panel it opens. */
export function ActivityPanel() {
  const [open, setOpen] = useState(false);
  const badge = unseenBadgeText(useUnseenActivityCount());
  return (
    <>
      <Tooltip>
        <TooltipTrigger asChild>
          <Button
            type="button"
            variant="ghost"
            size="icon"
            className="relative"
            aria-label="Activity Log"
            onClick={() => setOpen(true)}
          >
            <Activity />
            {badge !== null && (
              <span
                className="absolute -top-1 -right-1 min-w-4 rounded-full bg-destructive px-1 text-[10px] leading-4 text-white"
                data-slot="activity-badge"
              >
                {badge}
              </span>
            )}
          </Button>
        </TooltipTrigger>
        <TooltipContent>Activity Log</TooltipContent>
      </Tooltip>
      <ActivityFeed open={open} onOpenChange={setOpen} />
    </>
  );
}
