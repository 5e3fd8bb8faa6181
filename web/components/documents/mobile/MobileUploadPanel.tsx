"use client";

// The "MOBILE SCAN" tab: one tile per document type, each with the QR code of
// an upload session; pages photographed on a phone arrive live and are
// attached only when the dialog's button runs `finalizeAllSessions`.

import { Loader2Icon } from "lucide-react";
import { useImperativeHandle, useMemo, useState, type Ref } from "react";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { getMissingRequiredDocuments } from "@/lib/documents/documentFileUtils";
import type { BankEntityType } from "@/lib/domainConstants";
import type { DocumentConfig } from "@/lib/types/documentConfig";
import { DocumentPreviewDialog, ImageEditDialog } from "@/components/documents/preview";
import { tileTypesOf } from "../attach/DesktopAttachPanel";
import { DocumentPagesDialog } from "../attach/DocumentPagesDialog";
import { tileColumns } from "../attach/tileLayout";
import type { AttachedDocument, AttachmentPage, MobilePanelHandle } from "../attach/types";
import { usePagePreview } from "../attach/usePagePreview";
import { AddPageDialog } from "./AddPageDialog";
import { MobileTypeTile } from "./MobileTypeTile";
import { hasPendingPages, receivedPages, type MobilePage } from "./sessionRules";
import { useMobileFinalize } from "./useMobileFinalize";
import { useMobilePageEdit } from "./useMobilePageEdit";
import { useMobileUploadSessions } from "./useMobileUploadSessions";

export interface MobileUploadPanelProps {
  documentConfigs: readonly DocumentConfig[];
  mainType: BankEntityType;
  recordId?: string | null;
  recordData: Readonly<Record<string, unknown>>;
  open: boolean;
  activeTab: "desktop" | "mobile";
  /** How many documents of each type the record already has. */
  existingCounts: Readonly<Record<string, number>>;
  onUploadComplete?: (document: AttachedDocument) => void;
  onPendingChange: (pending: boolean) => void;
}

/** A received page as the pages dialog lists it. */
const asAttachmentPage = (type: string, page: MobilePage): AttachmentPage => ({
  key: page.id,
  type,
  status: "UPLOADED",
  path: page.path,
  resolvedUrl: page.resolvedUrl,
});

export function MobileUploadPanel({ ref, ...props }: MobileUploadPanelProps & { ref?: Ref<MobilePanelHandle> }) {
  const { documentConfigs, mainType, recordId, recordData, open, activeTab, existingCounts } = props;
  const types = useMemo(() => tileTypesOf({ documentConfigs, mainType }), [documentConfigs, mainType]);
  const panel = useMobileUploadSessions({
    open,
    active: activeTab === "mobile",
    types,
    mainType,
    recordId,
    onPendingChange: props.onPendingChange,
  });
  const { sessions, baseUrl, removePage, current } = panel;
  const finishing = useMobileFinalize({
    current: panel.current,
    setSessions: panel.setSessions,
    configs: documentConfigs,
    recordId,
    recordData,
    onUploadComplete: props.onUploadComplete,
  });
  const edit = useMobilePageEdit({ baseUrl, current: panel.current, setSessions: panel.setSessions });
  const [codeOf, setCodeOf] = useState<string | null>(null);
  const [pagesOf, setPagesOf] = useState<string | null>(null);
  const previewer = usePagePreview();
  useFocusReturn(edit.editing !== null);
  useFocusReturn(pagesOf !== null);

  useImperativeHandle(
    ref,
    () => ({
      finalizeAllSessions: finishing.finalizeAllSessions,
      discardAllSessions: finishing.discardAllSessions,
      hasPending: () => hasPendingPages(current.current),
    }),
    [finishing.finalizeAllSessions, finishing.discardAllSessions, current],
  );

  const paymentType = typeof recordData.paymentType === "string" ? recordData.paymentType : undefined;
  const required = useMemo(
    () => new Set(getMissingRequiredDocuments(documentConfigs, [], paymentType).map((config) => config.documentType)),
    [documentConfigs, paymentType],
  );

  const preview = (type: string, page: MobilePage) => {
    const all = receivedPages(sessions, types);
    const index = all.findIndex((entry) => entry.type === type && entry.page.id === page.id);
    previewer.show(
      all.map((entry) => ({ path: entry.page.path, type: entry.type })),
      Math.max(index, 0),
    );
  };
  const actions = {
    onPreview: preview,
    onRemove: (type: string, page: MobilePage) => void removePage(type, page),
    onEdit: (type: string, page: MobilePage) => void edit.startEdit(type, page),
  };
  const pagesOfType = pagesOf === null ? [] : (sessions.get(pagesOf)?.pages ?? []);

  return (
    <div className="relative flex flex-col gap-3" aria-busy={edit.saving}>
      <div className={tileColumns(types.length) === 3 ? "grid grid-cols-3 gap-3" : "grid grid-cols-2 gap-3"}>
        {types.map((type) => (
          <MobileTypeTile
            key={type}
            type={type}
            required={required.has(type)}
            session={sessions.get(type)}
            baseUrl={baseUrl}
            existingCount={existingCounts[type] ?? 0}
            onShowCode={setCodeOf}
            onMore={setPagesOf}
            {...actions}
          />
        ))}
      </div>
      {edit.saving && (
        <div
          role="status"
          aria-label="Saving the edited page"
          className="absolute inset-0 flex items-center justify-center rounded-lg bg-background/70"
        >
          <Loader2Icon aria-hidden className="size-8 animate-spin text-primary" />
        </div>
      )}
      <AddPageDialog
        type={codeOf}
        baseUrl={baseUrl}
        sessionId={codeOf ? sessions.get(codeOf)?.id : undefined}
        onClose={() => setCodeOf(null)}
      />
      {pagesOf !== null && (
        <DocumentPagesDialog
          open
          onOpenChange={(next) => !next && setPagesOf(null)}
          docType={pagesOf}
          pages={pagesOfType.map((page) => asAttachmentPage(pagesOf, page))}
          onAdd={() => {
            setPagesOf(null);
            setCodeOf(pagesOf);
          }}
          onRemove={(page) => {
            const found = pagesOfType.find((candidate) => candidate.id === page.key);
            if (found) actions.onRemove(pagesOf, found);
          }}
          onPreview={(page) => {
            const found = pagesOfType.find((candidate) => candidate.id === page.key);
            if (found) preview(pagesOf, found);
          }}
        />
      )}
      <DocumentPreviewDialog {...previewer.dialog} />
      <ImageEditDialog
        open={edit.editing !== null}
        onOpenChange={(next) => !next && edit.cancelEdit()}
        file={edit.editing?.file ?? null}
        onSave={(file) => edit.saveEdit(file)}
      />
    </div>
  );
}
