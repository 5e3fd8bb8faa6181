"use client";

// Importing one bank statement file: browse for it or drop it on the window,
// see its lines with the server's verdict on duplicates, then import them
// with the file itself.

import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { Loader2Icon, UploadIcon } from "lucide-react";
import { useCallback, useMemo, useRef, type ChangeEvent } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import {
  isStatementFileName,
  MAX_STATEMENT_FILE_BYTES,
  tooLargeMessage,
  tooManyLinesMessage,
  unsupportedFileMessage,
} from "@/lib/statements/fileRules";
import { describeSkippedRows } from "@/lib/statements/skippedRows";
import type { StatementImportResult } from "@/lib/types";
import { cn } from "@/lib/utils";
import { outsidePeriodWarning, periodLine, previewViews, type PreviewView } from "./statementFileRules";
import { Pill, StatementLinesList, type ListedLine } from "./StatementLinesList";
import { useStatementDrop } from "./useStatementDrop";
import { useStatementImport, type StatementImportState } from "./useStatementImport";

export interface StatementImportDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onImported?: (result: StatementImportResult) => void;
}

interface DropZoneProps {
  dragging: boolean;
  disabled: boolean;
  /** A file is taken: the zone gets smaller to leave room for its lines. */
  compact: boolean;
  onPick: () => void;
}

function DropZone({ dragging, disabled, compact, onPick }: DropZoneProps) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onPick}
      data-dragging={dragging || undefined}
      className={cn(
        "flex w-full shrink-0 flex-col items-center gap-1 rounded-lg border-2 border-dashed px-4 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50 disabled:opacity-50",
        compact ? "py-2" : "py-6",
        dragging ? "border-primary bg-primary/10" : "border-muted-foreground/30 hover:bg-accent",
      )}
    >
      {!compact && <UploadIcon className="size-5 text-muted-foreground" aria-hidden />}
      <span className="font-medium">{dragging ? "Drop the file to import it" : "Drag & drop your statement here"}</span>
      <span className="text-xs text-muted-foreground">.xlsx / .xls — or click to browse</span>
    </button>
  );
}

interface ViewCounts {
  rows: number;
  newCount: number;
  duplicateCount: number;
}

const VIEW_LABELS: [PreviewView, (counts: ViewCounts) => string][] = [
  ["all", (counts) => `All (${counts.rows})`],
  ["new", (counts) => `To add (${counts.newCount})`],
  ["dup", (counts) => `Skipped (${counts.duplicateCount})`],
];

function PreviewPart({ state, onView }: { state: StatementImportState; onView: (view: PreviewView) => void }) {
  const { parsed, preview } = state;
  const views = useMemo(
    () => (parsed && preview ? previewViews(parsed.rows.length, preview.duplicates) : null),
    [parsed, preview],
  );
  if (!parsed || !preview || !views) return null;
  const duplicates = new Set(preview.duplicates);
  const counts = { rows: parsed.rows.length, newCount: preview.newCount, duplicateCount: preview.duplicateCount };
  const lines: ListedLine[] = views[state.view].map((index) => ({
    key: String(index),
    ...parsed.rows[index],
    badge: duplicates.has(index) ? "duplicate" : "new",
  }));
  return (
    <div className="flex min-h-44 min-w-0 flex-1 flex-col gap-2">
      <div className="flex gap-2">
        <Pill className="bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-300">
          {preview.newCount} new
        </Pill>
        <Pill className="bg-muted text-muted-foreground">{preview.duplicateCount} duplicates</Pill>
      </div>
      <div role="tablist" aria-label="Statement lines" className="flex gap-1 border-b">
        {VIEW_LABELS.map(([view, label]) => (
          <button
            key={view}
            type="button"
            role="tab"
            aria-selected={state.view === view}
            onClick={() => onView(view)}
            className={cn(
              "-mb-px border-b-2 px-3 py-1.5 text-xs font-semibold outline-none focus-visible:ring-2 focus-visible:ring-ring/50",
              state.view === view ? "border-primary text-foreground" : "border-transparent text-muted-foreground",
            )}
          >
            {label(counts)}
          </button>
        ))}
      </div>
      <StatementLinesList
        lines={lines}
        empty="Nothing in this view."
        label="Statement lines to import"
        className="max-h-none min-h-24 flex-1"
      />
    </div>
  );
}

function FilePart({ state, tooMany }: { state: StatementImportState; tooMany: string | null }) {
  const { fileName, parsed, error, previewing, previewError } = state;
  const skipped = parsed ? describeSkippedRows(parsed.skippedRows) : null;
  const outside = useMemo(() => (parsed ? outsidePeriodWarning(parsed) : null), [parsed]);
  return (
    // A file name is one long word at times: it wraps anywhere rather than run past the dialog.
    <div className="flex shrink-0 flex-col gap-1 text-sm wrap-anywhere" aria-live="polite">
      {fileName && !parsed && !error && <p className="text-muted-foreground">Reading {fileName}…</p>}
      {error && (
        <p role="alert" className="text-destructive">
          {error}
        </p>
      )}
      {parsed && (
        <>
          <p className="font-medium">
            {parsed.rows.length} statement lines found in {parsed.sourceFile}
          </p>
          <p className="text-muted-foreground">{periodLine(parsed.periodFrom, parsed.periodTo, parsed.accountNumber)}</p>
          {outside && (
            <p className="text-amber-700 dark:text-amber-400" data-testid="outside-period">
              {outside}
            </p>
          )}
          {skipped && <p className="text-amber-700 dark:text-amber-400">{skipped}</p>}
          {tooMany && (
            <p role="alert" className="text-destructive">
              {tooMany}
            </p>
          )}
        </>
      )}
      {previewing && <p className="text-muted-foreground">Checking for duplicates…</p>}
      {previewError && (
        <p className="text-amber-700 dark:text-amber-400">
          Duplicate check failed: {previewError} Import is still safe — duplicates are skipped server-side.
        </p>
      )}
    </div>
  );
}

export function StatementImportDialog({ open, onOpenChange, onImported }: StatementImportDialogProps) {
  useFocusReturn(open);
  const { state, takeFile, startReading, refuse, runImport, setView } = useStatementImport({
    open,
    onOpenChange,
    onImported,
  });
  const input = useRef<HTMLInputElement>(null);

  // The native side refuses a dropped file over the limit before reading it.
  const onDropped = useCallback((fileName: string, bytes: Uint8Array) => void takeFile(fileName, bytes), [takeFile]);
  const dragging = useStatementDrop({ open, onReading: startReading, onFile: onDropped, onFailed: refuse });

  const onPicked = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.currentTarget.files?.[0];
    // Cleared so that picking the same file again is taken again.
    event.currentTarget.value = "";
    if (!file) return;
    if (!isStatementFileName(file.name)) return refuse(file.name, unsupportedFileMessage(file.name));
    // Refused before its bytes are read.
    if (file.size > MAX_STATEMENT_FILE_BYTES) return refuse(file.name, tooLargeMessage(file.size));
    await takeFile(file.name, new Uint8Array(await file.arrayBuffer()));
  };

  const { parsed, preview, previewing, previewError, importing } = state;
  const tooMany = parsed ? tooManyLinesMessage(parsed.rows.length) : null;
  const importLabel = importing ? "Importing…" : preview ? `Import ${preview.newCount} lines` : "Import";
  const failedCheck = previewError
    ? `Duplicate check failed (${previewError}); import will still skip duplicates server-side.`
    : undefined;

  // The dialog stays until its import ends: Escape, a click outside and its close button do nothing meanwhile.
  const openChange = (next: boolean) => {
    if (next || !importing) onOpenChange(next);
  };

  return (
    <Dialog open={open} onOpenChange={openChange}>
      <DialogContent className="flex max-h-[90vh] flex-col overflow-y-auto sm:max-w-3xl">
        <DialogHeader>
          <DialogTitle>Import bank statement</DialogTitle>
          <DialogDescription>
            Drop the CBD Excel export anywhere on this dialog, or browse for it. Review what&apos;s new vs already imported
            before confirming.
          </DialogDescription>
        </DialogHeader>
        <input
          ref={input}
          type="file"
          accept=".xlsx,.xls"
          hidden
          data-testid="statement-file-input"
          onChange={(event) => void onPicked(event)}
        />
        <DropZone
          dragging={dragging}
          disabled={importing}
          compact={state.fileName !== null}
          onPick={() => input.current?.click()}
        />
        <FilePart state={state} tooMany={tooMany} />
        <PreviewPart state={state} onView={setView} />
        <DialogFooter>
          <Button variant="outline" disabled={importing} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button
            disabled={!parsed || tooMany !== null || importing || previewing}
            title={failedCheck}
            onClick={() => void runImport()}
          >
            {importing && <Loader2Icon className="animate-spin" aria-hidden />}
            {importLabel}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
