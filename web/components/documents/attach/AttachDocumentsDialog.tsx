"use client";

// The one dialog through which documents are attached to a bank record: a
// tile per document type, filled from this computer or from a phone.
// Nothing reaches the record until its button is pressed.

import * as Tabs from "@radix-ui/react-tabs";
import { useQuery } from "@tanstack/react-query";
import { useImperativeHandle, useMemo, useRef, useState, type Ref } from "react";
import { DocumentPreviewDialog } from "@/components/documents/preview";
import { UnsavedChangesDialog } from "@/components/records/form/UnsavedChangesDialog";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import { UNDERLINE_TAB_CLASS } from "@/lib/formatUtils";
import { documentConfigsQuery } from "@/lib/queries";
import type { DocumentConfig } from "@/lib/types/documentConfig";
import { DesktopAttachPanel } from "./DesktopAttachPanel";
import { MobileUploadPanel } from "../mobile/MobileUploadPanel";
import { documentCounts } from "../mobile/sessionRules";
import { entityTypeLabel, paymentTypeBadge, recordFacts } from "./dialogFacts";
import type { AttachDocumentsDialogProps, DesktopPanelHandle, MobilePanelHandle } from "./types";
import { useAttachFinish } from "./useAttachFinish";
import { usePagePreview } from "./usePagePreview";

type Tab = "desktop" | "mobile";

const NO_CONFIGS: DocumentConfig[] = [];

/** The document configurations of the entity type, read at each opening; a failure keeps the list read before. */
function useDocumentConfigs(open: boolean, mainType: string): DocumentConfig[] {
  return useQuery({ ...documentConfigsQuery(mainType), enabled: open }).data ?? NO_CONFIGS;
}

function RecordHeader({
  mainType,
  recordId,
  recordData,
}: Pick<AttachDocumentsDialogProps, "mainType" | "recordId" | "recordData">) {
  const facts = recordFacts(recordData, recordId, new Date());
  return (
    <DialogHeader className="gap-3">
      <div className="flex items-center gap-2">
        <DialogTitle>Attach Documents</DialogTitle>
        <DialogDescription className="text-xs">{entityTypeLabel(mainType)}</DialogDescription>
        <span className="rounded-full bg-primary/10 px-2 py-0.5 text-[11px] font-semibold text-primary">
          {paymentTypeBadge(recordData)}
        </span>
      </div>
      <dl className="flex flex-wrap gap-x-5 gap-y-1 rounded-md bg-muted/50 px-3 py-2 text-xs">
        {facts.map((fact) => (
          <div key={fact.label} className="flex gap-1.5">
            <dt className="text-muted-foreground">{fact.label}</dt>
            <dd className="font-medium">{fact.value}</dd>
          </div>
        ))}
      </dl>
    </DialogHeader>
  );
}

/** What the dialog's frame asks of its body when the user wants it closed. */
interface CloseRequest {
  requestClose: () => void;
}

type BodyProps = AttachDocumentsDialogProps & { closer: Ref<CloseRequest> };

/** The dialog's content; mounted for one opening, so every opening starts afresh. */
function AttachDialogBody({ closer, ...props }: BodyProps) {
  const { open, recordId, mainType, recordData, onAttachmentDeleted, onUploadComplete } = props;
  const desktop = useRef<DesktopPanelHandle>(null);
  const mobile = useRef<MobilePanelHandle>(null);
  const [tab, setTab] = useState<Tab>("desktop");
  const [batchId] = useState(() => crypto.randomUUID());
  const [desktopPending, setDesktopPending] = useState(false);
  const [mobilePending, setMobilePending] = useState(false);
  const configs = useDocumentConfigs(open, mainType);
  const preview = usePagePreview({ entityType: mainType, entityId: recordId });
  const finishing = useAttachFinish({ ...props, batchId, desktop, mobile });
  const existingCounts = useMemo(() => documentCounts(normalizeDocuments(recordData.documents)), [recordData.documents]);
  useImperativeHandle(closer, () => ({ requestClose: finishing.requestClose }), [finishing.requestClose]);

  const label = finishing.busy ? "Uploading..." : desktopPending || mobilePending ? "Upload" : "Close";
  return (
    <DialogContent
      className="max-h-[92vh] overflow-y-auto sm:max-w-[600px]"
      onPointerDownOutside={(event) => event.preventDefault()}
      onInteractOutside={(event) => event.preventDefault()}
    >
      <RecordHeader mainType={mainType} recordId={recordId} recordData={recordData} />
      {/* The pages hold still while the button's run uploads them. */}
      <Tabs.Root
        value={tab}
        onValueChange={(value) => setTab(value as Tab)}
        inert={finishing.busy}
        className="flex flex-col gap-3"
      >
        <Tabs.List className="flex border-b">
          <Tabs.Trigger value="desktop" className={UNDERLINE_TAB_CLASS}>
            DESKTOP UPLOAD
          </Tabs.Trigger>
          <Tabs.Trigger value="mobile" className={UNDERLINE_TAB_CLASS}>
            MOBILE SCAN
          </Tabs.Trigger>
        </Tabs.List>
        {/* Both panels stay mounted while the dialog is open; the hidden one keeps its pages. */}
        <Tabs.Content value="desktop" forceMount className="data-[state=inactive]:hidden">
          <DesktopAttachPanel
            ref={desktop}
            open={open}
            active={tab === "desktop"}
            documentConfigs={configs}
            mainType={mainType}
            recordId={recordId}
            recordData={recordData}
            onPendingChange={setDesktopPending}
            onAttachmentDeleted={onAttachmentDeleted}
            onPreview={preview.show}
          />
        </Tabs.Content>
        <Tabs.Content value="mobile" forceMount className="data-[state=inactive]:hidden">
          <MobileUploadPanel
            ref={mobile}
            open={open}
            activeTab={tab}
            documentConfigs={configs}
            mainType={mainType}
            recordId={recordId}
            recordData={recordData}
            existingCounts={existingCounts}
            onUploadComplete={onUploadComplete}
            onPendingChange={setMobilePending}
          />
        </Tabs.Content>
      </Tabs.Root>
      <footer data-testid="attach-footer" className="flex items-center gap-3 border-t pt-3">
        <p className="flex-1 text-xs text-muted-foreground">
          Documents uploaded from mobile will be attached to the record when you click Upload.
        </p>
        <Button onClick={() => void finishing.finish(true)} disabled={finishing.busy}>
          {label}
        </Button>
      </footer>
      <DocumentPreviewDialog {...preview.dialog} />
      <UnsavedChangesDialog
        open={finishing.asking}
        onOpenChange={finishing.setAsking}
        title="Pending Uploads"
        message="You have pending file uploads. What would you like to do?"
        saveLabel="Save & Close"
        discardLabel="Remove & Close"
        onSave={() => void finishing.saveAndClose()}
        onDiscard={() => void finishing.discardAndClose()}
        onStay={finishing.stay}
      />
    </DialogContent>
  );
}

export function AttachDocumentsDialog(props: AttachDocumentsDialogProps) {
  const { open, onOpenChange } = props;
  const closer = useRef<CloseRequest>(null);
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? onOpenChange(true) : closer.current?.requestClose())}>
      {open && <AttachDialogBody {...props} closer={closer} />}
    </Dialog>
  );
}
