"use client";

// The imported statement files: each with its period and line counts, its
// lines on demand, and deletion, which first asks the server what it removes
// and shows the entries it unlinks when some of its lines are reconciled.

import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { ChevronDownIcon, ChevronRightIcon, Loader2Icon, Trash2Icon } from "lucide-react";
import { useMemo } from "react";
import { Button } from "@/components/ui/button";
import { ConfirmDialog } from "@/components/ui/ConfirmDialog";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Hint } from "@/components/ui/tooltip";
import type { StatementDeletePreview, StatementImport, StatementRow } from "@/lib/types";
import {
  deleteQuestion,
  fileLabel,
  fileLines,
  filePeriod,
  statementFiles,
  unlinkLabel,
  type StatementFileEntry,
} from "./statementFileRules";
import { Pill, StatementLinesList, type ListedLine } from "./StatementLinesList";
import { useStatementFiles } from "./useStatementFiles";

export interface StatementImportsDialogProps {
  rows: readonly StatementRow[];
  imports: readonly StatementImport[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onDeleted?: (importBatchId: string) => void;
}

const MUTED_PILL = "bg-muted text-muted-foreground";

function FileLines({ rows, batchId }: { rows: readonly StatementRow[]; batchId: string }) {
  const lines: ListedLine[] = fileLines(rows, batchId).map(({ statement, link }) => ({
    key: statement.id,
    ...statement,
    badge: link ? "done" : "pending",
  }));
  return <StatementLinesList lines={lines} empty="No lines in this file." label="Lines of the file" />;
}

interface FileItemProps {
  entry: StatementFileEntry;
  rows: readonly StatementRow[];
  expanded: boolean;
  deleting: boolean;
  onToggle: () => void;
  onDelete: () => void;
}

function FileItem({ entry, rows, expanded, deleting, onToggle, onDelete }: FileItemProps) {
  const Chevron = expanded ? ChevronDownIcon : ChevronRightIcon;
  return (
    <li className="flex flex-col gap-2 rounded-md border p-2" data-statement-file={entry.id}>
      <div className="flex items-center gap-2">
        <Button
          variant="ghost"
          size="icon"
          className="size-7"
          title={expanded ? "Hide transactions" : "Preview transactions"}
          aria-label={expanded ? "Hide transactions" : "Preview transactions"}
          aria-expanded={expanded}
          onClick={onToggle}
        >
          <Chevron aria-hidden />
        </Button>
        <div className="flex min-w-0 flex-1 flex-col">
          <button type="button" className="truncate text-left text-sm font-medium hover:underline" onClick={onToggle}>
            {fileLabel(entry)}
          </button>
          <span className="text-xs text-muted-foreground">
            {filePeriod(entry)}
            {entry.accountNumber ? ` · ${entry.accountNumber}` : ""}
          </span>
        </div>
        <Pill className={MUTED_PILL}>{entry.lineCount} lines</Pill>
        {entry.reconciledCount > 0 && (
          <Pill className="bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-300">
            {entry.reconciledCount} reconciled
          </Pill>
        )}
        {entry.legacy && (
          <Pill
            className="bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-300"
            title="Imported before periods were recorded — dates inferred from lines. Delete + re-upload for the exact period."
          >
            legacy period
          </Pill>
        )}
        <Hint text={entry.reconciledCount > 0 ? "Preview unlinks, then delete" : `Delete ${entry.lineCount} lines`}>
          <Button
            variant="ghost"
            size="icon"
            className="size-7 text-destructive"
            disabled={deleting}
            aria-label={`Delete ${fileLabel(entry)}`}
            onClick={onDelete}
          >
            {deleting ? <Loader2Icon className="animate-spin" aria-hidden /> : <Trash2Icon aria-hidden />}
          </Button>
        </Hint>
      </div>
      {expanded && <FileLines rows={rows} batchId={entry.id} />}
    </li>
  );
}

interface ConfirmViewProps {
  entry: StatementFileEntry;
  preview: StatementDeletePreview | null;
  previewing: boolean;
  previewError: string | null;
  deleting: boolean;
  onCancel: () => void;
  onDelete: () => void;
}

function ConfirmDeleteView({ entry, preview, previewing, previewError, deleting, onCancel, onDelete }: ConfirmViewProps) {
  const unlinks = preview?.unlinks ?? [];
  return (
    <>
      <DialogHeader>
        <DialogTitle>Delete statement file?</DialogTitle>
        <DialogDescription>
          Deleting removes its lines. Linked entries below are unlinked first — untouched match fields revert, your later edits
          are kept.
        </DialogDescription>
      </DialogHeader>
      <div className="rounded-md border bg-muted/40 p-3 text-sm">
        <p className="font-medium wrap-anywhere">{fileLabel(entry)}</p>
        <p className="text-muted-foreground">
          {/* The server's count once it is in: the page holds only the working year's lines. */}
          {preview?.lines ?? entry.lineCount} lines · {filePeriod(entry)}
        </p>
      </div>
      {previewing && <p className="text-sm text-muted-foreground">Checking linked entries…</p>}
      {previewError && (
        <p role="alert" className="text-sm text-destructive">
          {previewError}
        </p>
      )}
      {preview && (
        <div className="flex flex-col gap-2 text-sm">
          <p>
            {unlinks.length} linked {unlinks.length === 1 ? "entry" : "entries"} will be unlinked:
          </p>
          <ul className="flex max-h-64 flex-col gap-1 overflow-auto">
            {unlinks.map((unlink) => (
              <li key={`${unlink.entityType}:${unlink.entityId}`} className="flex flex-wrap items-center gap-2">
                <span>{unlinkLabel(unlink)}</span>
                {unlink.revertFields.length > 0 && (
                  <Pill className={MUTED_PILL} title="Restored to pre-match values">
                    revert: {unlink.revertFields.join(", ")}
                  </Pill>
                )}
                {unlink.keptFields.length > 0 && (
                  <Pill className={MUTED_PILL} title="You edited these after matching — kept as-is">
                    kept: {unlink.keptFields.join(", ")}
                  </Pill>
                )}
                {unlink.revertFields.length === 0 && unlink.keptFields.length === 0 && (
                  <Pill className={MUTED_PILL}>link only</Pill>
                )}
              </li>
            ))}
          </ul>
        </div>
      )}
      <DialogFooter>
        <Button variant="outline" onClick={onCancel}>
          Cancel
        </Button>
        <Button variant="destructive" disabled={!preview || previewError !== null || deleting} onClick={onDelete}>
          {deleting && <Loader2Icon className="animate-spin" aria-hidden />}
          {preview ? `Delete + unlink (${preview.lines} lines, ${unlinks.length} unlinks)` : "Delete + unlink"}
        </Button>
      </DialogFooter>
    </>
  );
}

export function StatementImportsDialog({ rows, imports, open, onOpenChange, onDeleted }: StatementImportsDialogProps) {
  useFocusReturn(open);
  const files = useStatementFiles({ open, onDeleted });
  const { expanded, checking, asking, confirming, deletePreview, previewing, previewError, deleting } = files.state;
  const entries = useMemo(() => statementFiles(rows, imports), [rows, imports]);

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="flex max-h-[90vh] flex-col sm:max-w-3xl">
        {confirming ? (
          <ConfirmDeleteView
            entry={confirming}
            preview={deletePreview}
            previewing={previewing}
            previewError={previewError}
            deleting={deleting === confirming.id}
            onCancel={files.leaveConfirmation}
            onDelete={() => void files.runDelete(confirming, true)}
          />
        ) : (
          <>
            <DialogHeader>
              <DialogTitle>Statement files</DialogTitle>
              <DialogDescription>
                Click a file to preview its transactions. Delete a file to remove all its lines, then re-upload it to record the
                correct period.
              </DialogDescription>
            </DialogHeader>
            {entries.length === 0 ? (
              <p className="py-6 text-center text-sm text-muted-foreground">No statement files imported yet.</p>
            ) : (
              <ul className="flex min-h-0 flex-col gap-2 overflow-auto" aria-label="Statement files">
                {entries.map((entry) => (
                  <FileItem
                    key={entry.id}
                    entry={entry}
                    rows={rows}
                    expanded={expanded === entry.id}
                    deleting={deleting === entry.id || checking === entry.id}
                    onToggle={() => files.toggle(entry.id)}
                    onDelete={() => void files.requestDelete(entry)}
                  />
                ))}
              </ul>
            )}
          </>
        )}
      </DialogContent>
      <ConfirmDialog
        open={asking !== null}
        onOpenChange={(next) => !next && files.closeQuestion()}
        className="sm:max-w-md"
        title={asking ? deleteQuestion(asking.entry, asking.preview.lines) : ""}
        // A file name is one long word at times: it wraps anywhere rather than run past the box.
        titleClassName="wrap-anywhere"
        confirmLabel="OK"
        onConfirm={() => asking && void files.runDelete(asking.entry, false)}
      />
    </Dialog>
  );
}
