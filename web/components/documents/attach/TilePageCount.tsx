"use client";

// The head of a tile holding pages: how many, and the button that adds one more.

import { PlusIcon } from "lucide-react";
import { pageCountLabel } from "./tileLayout";

export function TilePageCount({ count, addLabel, onAdd }: { count: number; addLabel: string; onAdd: () => void }) {
  return (
    <>
      <span className="text-[11px] text-muted-foreground">{pageCountLabel(count)}</span>
      <button
        type="button"
        aria-label={addLabel}
        title={addLabel}
        onClick={onAdd}
        className="rounded p-1 hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
      >
        <PlusIcon className="size-4" />
      </button>
    </>
  );
}
