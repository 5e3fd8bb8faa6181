"use client";

import { PlusIcon, Trash2Icon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import type { BankRow } from "./tallySettingsRules";

export interface BankNamesEditorProps {
  rows: BankRow[];
  onChange: (change: (rows: BankRow[]) => BankRow[]) => void;
}

/** The bank short codes of receipts and the package's bank master named for each. */
export function BankNamesEditor({ rows, onChange }: BankNamesEditorProps) {
  const update = (index: number, row: Partial<BankRow>) =>
    onChange((current) => current.map((existing, at) => (at === index ? { ...existing, ...row } : existing)));
  return (
    <div className="flex flex-col gap-2" role="group" aria-label="Bank short code → Tally bank name">
      <span className="text-sm font-medium">Bank short code → Tally bank name</span>
      <div className="flex flex-col gap-2 rounded-md border p-2">
        {rows.length === 0 ? <p className="text-sm text-muted-foreground">No banks mapped.</p> : null}
        {rows.map((row, index) => (
          <div key={index} className="flex items-center gap-2">
            <Input
              className="h-8 w-28 font-mono uppercase"
              placeholder="CBD"
              aria-label="Bank short code"
              value={row.code}
              onChange={(event) => update(index, { code: event.target.value.toUpperCase() })}
            />
            <Input
              className="h-8 flex-1"
              placeholder="Commercial Bank of Dubai (UAE)"
              aria-label="Tally bank name"
              value={row.name}
              onChange={(event) => update(index, { name: event.target.value })}
            />
            <Button
              type="button"
              variant="ghost"
              size="icon"
              className="size-8"
              aria-label={`Remove the ${row.code.trim() || "new"} bank mapping`}
              onClick={() => onChange((current) => current.filter((_, at) => at !== index))}
            >
              <Trash2Icon />
            </Button>
          </div>
        ))}
        <Button
          type="button"
          variant="outline"
          size="sm"
          className="self-start"
          onClick={() => onChange((current) => [...current, { code: "", name: "" }])}
        >
          <PlusIcon /> Add bank
        </Button>
      </div>
      <p className="text-xs text-muted-foreground">
        A receipt posts its bank code as the Tally master named here, and both voucher narrations show it. A code with no row
        sends no bank name, and the preview says so.
      </p>
    </div>
  );
}
