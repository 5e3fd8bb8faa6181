"use client";

// One rule in the list: what it watches, when, and its actions.

import { ClockIcon, FlaskConicalIcon, Loader2Icon, PencilIcon, ScrollTextIcon, Trash2Icon } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { Card } from "@/components/ui/card";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import type { ReminderConfig } from "@/lib/types";
import { cn } from "@/lib/utils";
import { conditionLabel, scheduleText, tableLabel } from "./reminderRules";

export interface ReminderCardProps {
  rule: ReminderConfig;
  testing: boolean;
  onToggle(): void;
  onTest(): void;
  onLogs(): void;
  onEdit(): void;
  onDelete(): void;
}

function Action({
  label,
  onClick,
  disabled,
  children,
}: {
  label: string;
  onClick(): void;
  disabled?: boolean;
  children: ReactNode;
}) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button type="button" variant="ghost" size="icon" aria-label={label} disabled={disabled} onClick={onClick}>
          {children}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{label}</TooltipContent>
    </Tooltip>
  );
}

export function ReminderCard({ rule, testing, onToggle, onTest, onLogs, onEdit, onDelete }: ReminderCardProps) {
  const active = rule.isActive !== false;
  return (
    <Card data-reminder-id={rule.id} className="flex flex-row items-center gap-4 p-4">
      <div className="flex min-w-0 flex-1 flex-col gap-1.5">
        <div className="flex flex-wrap items-center gap-2">
          {/* A long name is cut to the card's width; the whole of it shows on hover. */}
          <span className="max-w-full truncate font-semibold" title={rule.name ?? undefined}>
            {rule.name}
          </span>
          <span className="rounded-full border px-2 py-0.5 text-xs">{tableLabel(rule.tableId)}</span>
          <button
            type="button"
            onClick={onToggle}
            aria-label={`${active ? "Active" : "Inactive"}: switch ${active ? "off" : "on"}`}
            className={cn(
              "rounded-full px-2 py-0.5 text-xs font-medium outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50",
              active
                ? "bg-green-100 text-green-800 hover:bg-green-200 dark:bg-green-900/40 dark:text-green-300"
                : "bg-muted text-muted-foreground hover:bg-accent",
            )}
          >
            {active ? "Active" : "Inactive"}
          </button>
        </div>
        <div className="flex flex-wrap items-center gap-3 text-sm text-muted-foreground">
          <span className="inline-flex items-center gap-1">
            <ClockIcon className="size-3.5" aria-hidden />
            {rule.triggerTime}
          </span>
          <span>{scheduleText(rule)}</span>
          <span>{conditionLabel(rule.conditionType)}</span>
        </div>
        <p className="truncate text-sm italic">“{rule.message}”</p>
      </div>
      <TooltipProvider>
        <div className="flex shrink-0 items-center gap-1">
          <Action label="Test now" onClick={onTest} disabled={testing}>
            {testing ? <Loader2Icon className="animate-spin" /> : <FlaskConicalIcon />}
          </Action>
          <Action label="View logs" onClick={onLogs}>
            <ScrollTextIcon />
          </Action>
          <Action label="Edit" onClick={onEdit}>
            <PencilIcon />
          </Action>
          <Action label="Delete" onClick={onDelete}>
            <Trash2Icon className="text-destructive" />
          </Action>
        </div>
      </TooltipProvider>
    </Card>
  );
}
