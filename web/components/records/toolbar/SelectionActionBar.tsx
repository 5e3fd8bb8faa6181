import { Trash2Icon, XIcon } from "lucide-react";
import { Button } from "@/components/ui/button";

export interface SelectionActionBarProps {
  count: number;
  onClear: () => void;
  onDelete: () => void;
}

/** The bar shown while rows are selected; nothing otherwise. */
export function SelectionActionBar({ count, onClear, onDelete }: SelectionActionBarProps) {
  if (count <= 0) return null;
  return (
    <div className="flex items-center gap-3 rounded-md border border-destructive/30 bg-destructive/10 px-3 py-1.5 text-sm">
      <span className="font-medium">
        {count} {count === 1 ? "item" : "items"} selected
      </span>
      <Button variant="ghost" size="sm" onClick={onClear}>
        <XIcon />
        Clear
      </Button>
      <Button variant="destructive" size="sm" onClick={onDelete}>
        <Trash2Icon />
        Delete Selected
      </Button>
    </div>
  );
}
