"use client";

import { Loader2, Settings } from "lucide-react";
import { Button } from "@/components/ui/button";
import { DiscardQuestion, useDiscardQuestion } from "@/components/ui/discardQuestion";
import { ReadFailure } from "@/components/ui/ReadFailure";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Separator } from "@/components/ui/separator";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { DocumentTypeSection, FieldRequirementsSection, PageLevelSection } from "./PageSettingsSections";
import { usePageSettings } from "./usePageSettings";

export interface PageSettingsDialogProps {
  tableId: string | undefined;
  /** The table's records in the page's order; the first one fills the naming preview. */
  records: readonly Readonly<Record<string, unknown>>[];
}

/** The settings button of a records table and its dialog: documents, saving without them, serial numbers, required fields. */
export function PageSettingsDialog({ tableId, records }: PageSettingsDialogProps) {
  const state = usePageSettings(tableId);
  const { askDiscard, setAskDiscard, discard } = useDiscardQuestion(state.open && state.dirty, () => state.openChange(false));
  // Escape, a click outside or the close button ask before edits are dropped; "Cancel" is that answer already.
  const closeOrAsk = (next: boolean) => {
    if (!next && state.dirty) setAskDiscard(true);
    else state.openChange(next);
  };
  return (
    <>
      <TooltipProvider>
        <Tooltip>
          <TooltipTrigger asChild>
            <Button type="button" variant="outline" size="icon" aria-label="Settings" onClick={() => state.openChange(true)}>
              <Settings />
            </Button>
          </TooltipTrigger>
          <TooltipContent>Settings</TooltipContent>
        </Tooltip>
      </TooltipProvider>
      <Dialog open={state.open} onOpenChange={closeOrAsk}>
        <DialogContent className="flex max-h-[90vh] max-w-[600px] flex-col" data-slot="page-settings">
          <DialogHeader>
            <DialogTitle>Page Settings</DialogTitle>
            <DialogDescription className="sr-only">Documents, saving rules and required fields of this page.</DialogDescription>
          </DialogHeader>
          {state.loadError !== null ? (
            <ReadFailure what="The settings" failure={state.loadError} onRetry={state.retry} />
          ) : (
            // The sections scroll in a box of their own: a fieldset does not clip or scroll its content in every engine.
            <div className="min-h-0 flex-1 overflow-y-auto pr-1" data-slot="page-settings-sections">
              {/* Until the settings are read every control stays disabled: a change made before would be overwritten by the read. */}
              <fieldset disabled={state.loading} className="m-0 min-w-0 space-y-4 border-0 p-0" aria-busy={state.loading}>
                <DocumentTypeSection state={state} previewRecord={records[0]} />
                <Separator />
                <PageLevelSection state={state} hasTable={tableId !== undefined && tableId !== ""} />
                <Separator />
                <FieldRequirementsSection state={state} />
              </fieldset>
            </div>
          )}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => state.openChange(false)}>
              Cancel
            </Button>
            {state.loadError === null && (
              <Button type="button" disabled={!state.canSave} onClick={() => void state.save()}>
                {state.saving ? (
                  <>
                    <Loader2 className="animate-spin" />
                    Saving...
                  </>
                ) : (
                  "Save Settings"
                )}
              </Button>
            )}
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <DiscardQuestion
        open={askDiscard}
        onOpenChange={setAskDiscard}
        onDiscard={discard}
        description="The page settings you changed are not saved."
      />
    </>
  );
}
