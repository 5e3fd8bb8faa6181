import { DatabaseIcon, InboxIcon, PlusIcon, SearchIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { mergeClassNames } from "@/lib/uiUtils";

const ICONS = { empty: InboxIcon, search: SearchIcon, database: DatabaseIcon } as const;

export interface EmptyStateProps {
  title: string;
  description?: string;
  icon?: keyof typeof ICONS;
  action?: { label: string; onClick: () => void };
  className?: string;
  iconClassName?: string;
}

/** A centred placeholder: an icon in a muted circle, a title, a description and an optional action. */
export function EmptyState({ title, description, icon = "empty", action, className, iconClassName }: EmptyStateProps) {
  const Icon = ICONS[icon];
  return (
    <div className={mergeClassNames("flex flex-col items-center justify-center gap-3 p-8 text-center", className)}>
      <div className={mergeClassNames("flex size-12 items-center justify-center rounded-full bg-muted text-muted-foreground", iconClassName)}>
        <Icon className="size-6" />
      </div>
      <h3 className="text-base font-semibold">{title}</h3>
      {description && <p className="max-w-md text-sm text-muted-foreground">{description}</p>}
      {action && (
        <Button size="sm" onClick={action.onClick}>
          <PlusIcon />
          {action.label}
        </Button>
      )}
    </div>
  );
}
