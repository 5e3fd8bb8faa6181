"use client";

// The state of the import dialog: the file taken, what it parsed into, the
// server's duplicate verdict and the import itself. A verdict that arrives
// for a file since replaced, or after the dialog closed, is dropped. A file
// with more lines than one import takes is neither checked nor imported.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, importBankStatement, logger, previewBankStatementImport } from "@/lib/api";
import type { ParsedStatement } from "@/lib/statements";
import { tooManyLinesMessage } from "@/lib/statements/fileRules";
import type { StatementImportPreview, StatementImportResult } from "@/lib/types";
import { importedToast, type PreviewView } from "./statementFileRules";

/** The statement reader, loaded when the first file is taken (it carries the spreadsheet reader). */
const loadReader = () => import("@/lib/statements");

export interface StatementImportState {
  fileName: string | null;
  parsed: ParsedStatement | null;
  error: string | null;
  preview: StatementImportPreview | null;
  previewing: boolean;
  previewError: string | null;
  view: PreviewView;
  importing: boolean;
}

const EMPTY: StatementImportState = {
  fileName: null,
  parsed: null,
  error: null,
  preview: null,
  previewing: false,
  previewError: null,
  view: "new",
  importing: false,
};

export interface StatementImportOptions {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onImported?: (result: StatementImportResult) => void;
}

export function useStatementImport({ open, onOpenChange, onImported }: StatementImportOptions) {
  const [state, setState] = useState<StatementImportState>(EMPTY);
  // Kept as they came: turned into the list of byte values only when imported.
  const bytes = useRef<Uint8Array>(new Uint8Array(0));
  // Raised for every file taken and every closing: a reply for an older value is stale.
  const generation = useRef(0);
  const importing = useRef(false);
  const latest = useRef({ onOpenChange, onImported });
  useEffect(() => {
    latest.current = { onOpenChange, onImported };
  }, [onOpenChange, onImported]);

  useEffect(() => {
    if (open) return;
    generation.current++;
    bytes.current = new Uint8Array(0);
    setState(EMPTY);
  }, [open]);

  const fetchPreview = useCallback(async (parsed: ParsedStatement, taken: number) => {
    setState((previous) => ({ ...previous, previewing: true }));
    try {
      const preview = await previewBankStatementImport(parsed.rows);
      if (generation.current !== taken) return;
      setState((previous) => ({ ...previous, preview, previewing: false }));
    } catch (failure) {
      logger.error("[Reco] Import preview failed:", failure);
      if (generation.current !== taken) return;
      setState((previous) => ({ ...previous, previewError: formatError(failure), previewing: false }));
    }
  }, []);

  /** Takes a file's name and bytes: clears what the last file left and parses this one. Ignored during an import. */
  const takeFile = useCallback(
    async (fileName: string, content: Uint8Array) => {
      if (importing.current) return;
      const taken = ++generation.current;
      bytes.current = content;
      setState({ ...EMPTY, fileName });
      let parsed: ParsedStatement;
      try {
        const { parseBankStatement } = await loadReader();
        parsed = parseBankStatement(content, fileName);
      } catch (failure) {
        logger.error("[Reco] Statement parse failed:", failure);
        if (generation.current === taken) setState((previous) => ({ ...previous, error: formatError(failure) }));
        return;
      }
      if (generation.current !== taken) return;
      setState((previous) => ({ ...previous, parsed }));
      if (tooManyLinesMessage(parsed.rows.length) !== null) return;
      await fetchPreview(parsed, taken);
    },
    [fetchPreview],
  );

  /** Shows only the file's name and the error line (none: "Reading <name>…"), in place of whatever file was shown. */
  const showFile = useCallback((fileName: string | null, error: string | null) => {
    if (importing.current) return;
    generation.current++;
    bytes.current = new Uint8Array(0);
    setState({ ...EMPTY, fileName, error });
  }, []);
  /** Shows a refusal as the dialog's error line, in place of whatever file was shown. */
  const refuse = useCallback((fileName: string | null, message: string) => showFile(fileName, message), [showFile]);
  /** Shows "Reading <name>…" while a dropped file's bytes are on their way. */
  const startReading = useCallback((fileName: string) => showFile(fileName, null), [showFile]);

  const runImport = useCallback(async () => {
    const { parsed } = state;
    if (!parsed || importing.current || tooManyLinesMessage(parsed.rows.length) !== null) return;
    importing.current = true;
    setState((previous) => ({ ...previous, importing: true }));
    try {
      const meta = { periodFrom: parsed.periodFrom, periodTo: parsed.periodTo, accountNumber: parsed.accountNumber };
      const result = await importBankStatement(parsed.rows, parsed.sourceFile, Array.from(bytes.current), meta);
      toast.success(importedToast(result));
      latest.current.onImported?.(result);
      latest.current.onOpenChange(false);
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      importing.current = false;
      setState((previous) => ({ ...previous, importing: false }));
    }
  }, [state]);

  const setView = useCallback((view: PreviewView) => setState((previous) => ({ ...previous, view })), []);

  return { state, takeFile, startReading, refuse, runImport, setView };
}
