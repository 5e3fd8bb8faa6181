"use client";

import { CheckIcon, ChevronRightIcon, CopyIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { copyToClipboard } from "@/lib/clipboard";
import type { TallyPostRecord } from "@/lib/types/tally";
import { flagName } from "../tallyPostRules";

/** How long a copy button reads "Copied" (or "Copy failed"). */
export const COPIED_MS = 2000;
export const COPY_FAILED = "Copy failed";

const XML_BLOCK = "max-h-40 overflow-auto rounded bg-muted p-2 font-mono text-[11px] break-all whitespace-pre-wrap";

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** The outcome of the last copy of a record's reply, shown on its button for a short while. */
function useCopiedMark() {
  const [mark, setMark] = useState<{ id: string; copied: boolean } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const copy = async (id: string, reply: string) => {
    const copied = await copyToClipboard(reply);
    setMark({ id, copied });
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setMark(null), COPIED_MS);
  };
  const outcomeOf = (id: string): CopyOutcome => (mark?.id === id ? (mark.copied ? "copied" : "failed") : null);
  return { outcomeOf, copy };
}

type CopyOutcome = "copied" | "failed" | null;

function HistoryRecord({ record, copy, onCopy }: { record: TallyPostRecord; copy: CopyOutcome; onCopy: () => void }) {
  const reply = text(record.responseXml);
  const sent = text(record.requestXml);
  const status = text(record.status).toUpperCase();
  return (
    <li className="flex flex-col gap-1 rounded border p-2 text-xs" data-testid="history-record">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-medium">{flagName(record.flagKind)}</span>
        <span className="rounded bg-muted px-1.5 font-mono">{status}</span>
        {record.voucherNumber ? <span>No. {record.voucherNumber}</span> : null}
        <span className="ml-auto text-muted-foreground">{text(record.updatedAt)}</span>
      </div>
      {record.error ? <p className="text-destructive">{record.error}</p> : null}
      {reply ? (
        <div className="flex flex-col gap-1">
          <div className="flex items-center justify-between">
            <span className="font-medium">Tally reply</span>
            <Button
              type="button"
              variant="ghost"
              size="sm"
              className={copy === "failed" ? "h-6 px-2 text-xs text-destructive" : "h-6 px-2 text-xs"}
              onClick={onCopy}
            >
              {copy === "copied" ? <CheckIcon className="text-green-600" /> : <CopyIcon />}
              {copy === "copied" ? "Copied" : copy === "failed" ? COPY_FAILED : "Copy"}
            </Button>
          </div>
          <pre className={XML_BLOCK}>{reply}</pre>
        </div>
      ) : null}
      {sent ? (
        <details>
          <summary className="cursor-pointer">What VELK sent</summary>
          <pre className={XML_BLOCK}>{sent}</pre>
        </details>
      ) : null}
    </li>
  );
}

/** What the package answered to the record's last attempt per flag. */
export function PreviewHistory({ history, error }: { history: TallyPostRecord[]; error: string | null }) {
  const { outcomeOf, copy } = useCopiedMark();
  const [open, setOpen] = useState(Boolean(error));
  // A refused post opens the history, also when the dialog was already showing.
  const [shownError, setShownError] = useState(error);
  if (error !== shownError) {
    setShownError(error);
    if (error) setOpen(true);
  }
  return (
    <section className="rounded-md border p-2">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="flex w-full items-center gap-1 text-left text-sm font-medium"
      >
        <ChevronRightIcon
          className={open ? "size-4 rotate-90 transition-transform" : "size-4 transition-transform"}
          aria-hidden
        />
        What Tally said · last attempt per flag
      </button>
      {open ? (
        <ul className="mt-2 flex flex-col gap-2">
          {history.map((record, index) => {
            const id = text(record.id) || String(index);
            return (
              <HistoryRecord
                key={id}
                record={record}
                copy={outcomeOf(id)}
                onCopy={() => void copy(id, text(record.responseXml))}
              />
            );
          })}
        </ul>
      ) : null}
    </section>
  );
}
