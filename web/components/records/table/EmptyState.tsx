import { DatabaseIcon, InboxIcon, PlusIcon, SearchIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { cn } from "@/lib/utils";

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
    <div className={cn("flex flex-col items-center justify-center gap-3 p-8 text-center", className)}>
      <div
        className={cn("flex size-12 items-center justify-center rounded-full bg-muted text-muted-foreground", iconClassName)}
      >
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

/**
 * What the records table shows in place of rows: none yet (with adding the
 * first when the page has a row form), or none matching the search or filters.
 */
export function NoRowsNotice({ noRecords, search, onAdd }: { noRecords: boolean; search: string; onAdd?: () => void }) {
  return (
    <div className="absolute inset-x-0 top-9 flex justify-center">
      {noRecords ? (
        <EmptyState
          icon="database"
          title="No records found"
          description="It looks like you haven't added any records yet. Let's get started by creating your first one."
          action={onAdd ? { label: "Add First Record", onClick: onAdd } : undefined}
        />
      ) : (
        <EmptyState
          icon="search"
          title="No results found"
          description={
            search !== ""
              ? `No records match "${search}". Try a different search term.`
              : "We couldn't find any records matching your current filters. Try adjusting your search criteria."
          }
        />
      )}
    </div>
  );
}
