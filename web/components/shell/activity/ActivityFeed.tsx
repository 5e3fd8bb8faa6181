"use client";

import * as SheetPrimitive from "@radix-ui/react-dialog";
import { ArrowUp, Loader2, RefreshCw, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { Button } from "@/components/ui/button";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { TooltipProvider } from "@/components/ui/tooltip";
import { ActivityBatchCard } from "./ActivityBatchCard";
import { ActivityLogEntry } from "./ActivityLogEntry";
import { ACTIVITY_FILTERS, activitySubtitle, groupActivityBatches } from "./activityRules";
import { useActivityFeed } from "./useActivityFeed";

/** Scrolled further than this from the top, new entries are counted in a pill. */
const PILL_SCROLL_PX = 120;
const ALL = "all";

/** The " new" pill: counts entries marked new while the list is scrolled down; a click scrolls back to the top. */
function useNewEntriesPill(list: RefObject<HTMLDivElement | null>, newIds: ReadonlySet<string>) {
  const [count, setCount] = useState(0);
  const counted = useRef<ReadonlySet<string>>(newIds);
  useEffect(() => {
    const added = [...newIds].filter((id) => !counted.current.has(id)).length;
    counted.current = newIds;
    const element = list.current;
    if (added === 0 || !element || element.scrollTop <= PILL_SCROLL_PX) return;
    const timer = setTimeout(() => setCount((value) => value + added), 0);
    return () => clearTimeout(timer);
  }, [newIds, list]);
  const onScroll = () => {
    if ((list.current?.scrollTop ?? 0) <= PILL_SCROLL_PX) setCount(0);
  };
  const toTop = () => {
    list.current?.scrollTo({ top: 0, behavior: "smooth" });
    setCount(0);
  };
  return { count, onScroll, toTop };
}

function FeedHeader({ total, loading, onRefresh }: { total: number; loading: boolean; onRefresh: () => void }) {
  return (
    <div className="flex items-start justify-between gap-2 border-b p-4">
      <div>
        <SheetPrimitive.Title className="text-lg font-semibold">Activity</SheetPrimitive.Title>
        <SheetPrimitive.Description className="text-sm text-muted-foreground">
          {activitySubtitle(total)}
        </SheetPrimitive.Description>
      </div>
      <div className="flex gap-1">
        <Button type="button" variant="ghost" size="sm" onClick={onRefresh} aria-label="Refresh">
          <RefreshCw className={loading ? "animate-spin" : undefined} />
          Refresh
        </Button>
        <SheetPrimitive.Close asChild>
          <Button type="button" variant="ghost" size="icon" aria-label="Close">
            <X />
          </Button>
        </SheetPrimitive.Close>
      </div>
    </div>
  );
}

/**
 * The activity panel: a sheet from the right edge with the working year's
 * activity. It stays mounted while closed, so it keeps following changes.
 */
export function ActivityFeed({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const feed = useActivityFeed(open);
  const items = useMemo(() => groupActivityBatches(feed.entries), [feed.entries]);
  const list = useRef<HTMLDivElement>(null);
  const pill = useNewEntriesPill(list, feed.newIds);

  return (
    <SheetPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <SheetPrimitive.Portal>
        <SheetPrimitive.Overlay className="fixed inset-0 z-50 bg-black/30" />
        <SheetPrimitive.Content
          className="fixed inset-y-0 right-0 z-50 flex w-full max-w-md flex-col border-l bg-background shadow-lg"
          data-slot="activity-feed"
        >
          <TooltipProvider>
            <FeedHeader total={feed.total} loading={feed.loadingFirst} onRefresh={feed.refresh} />
            <div className="border-b px-4 py-2">
              <Select
                value={feed.filter === "" ? ALL : feed.filter}
                onValueChange={(value) => feed.setFilter(value === ALL ? "" : value)}
              >
                <SelectTrigger aria-label="Activity filter" className="w-full">
                  <SelectValue placeholder="All Activity" />
                </SelectTrigger>
                <SelectContent>
                  {ACTIVITY_FILTERS.map((option) => (
                    <SelectItem key={option.value || ALL} value={option.value || ALL}>
                      {option.label}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
            <div className="relative min-h-0 flex-1">
              {pill.count > 0 && (
                <button
                  type="button"
                  className="absolute top-2 left-1/2 z-10 flex -translate-x-1/2 items-center gap-1 rounded-full bg-primary px-3 py-1 text-xs text-primary-foreground shadow"
                  onClick={pill.toTop}
                >
                  <ArrowUp className="size-3" />
                  {pill.count} new
                </button>
              )}
              <div ref={list} className="h-full overflow-y-auto p-3" onScroll={pill.onScroll}>
                {feed.loadingFirst && feed.entries.length === 0 ? (
                  <div className="flex flex-col items-center gap-2 py-10 text-sm text-muted-foreground">
                    <Loader2 className="animate-spin" />
                    Loading activity...
                  </div>
                ) : feed.entries.length === 0 ? (
                  <div className="py-10 text-center text-sm">
                    <p className="font-medium">No activity yet</p>
                    <p className="text-muted-foreground">Changes made to records will appear here in real time.</p>
                  </div>
                ) : (
                  <ul className="space-y-2">
                    {items.map((item) =>
                      item.kind === "entry" ? (
                        <ActivityLogEntry key={item.entry.id} entry={item.entry} isNew={feed.newIds.has(item.entry.id)} />
                      ) : (
                        <ActivityBatchCard
                          key={`${item.batch.key}:${item.batch.members[0].id}`}
                          batch={item.batch}
                          isNew={item.batch.members.some((member) => feed.newIds.has(member.id))}
                        />
                      ),
                    )}
                  </ul>
                )}
                {feed.hasMore && (
                  <div className="flex justify-center py-3">
                    <Button
                      type="button"
                      variant="outline"
                      size="sm"
                      disabled={feed.loadingMore}
                      onClick={() => void feed.loadMore()}
                    >
                      {feed.loadingMore ? (
                        <>
                          <Loader2 className="animate-spin" />
                          Loading...
                        </>
                      ) : (
                        "Load more"
                      )}
                    </Button>
                  </div>
                )}
              </div>
            </div>
          </TooltipProvider>
        </SheetPrimitive.Content>
      </SheetPrimitive.Portal>
    </SheetPrimitive.Root>
  );
}
