// The records table framework: a records page is a configuration of
// `DataTable` (its columns, its rules and its row form).
//
//   table/    the table itself, its engine set-up and the hooks it is built of
//   toolbar/  above the table: search, selection bar, and the search's rules
//   header/   the column header: sorting, type menu, value filter, drag order
//   cells/    cells the pages share (text, dates, narration, flags, selects)
//   form/     the inline row form and its save, leave and cancel rules
//   editing/  input aids of the form's fields (dates, remembered values)
//   rules/    pure record rules: dates, amounts, narrations, validation, alerts
//   page/     what a records page does around its table (loading, deleting)
//   tally/    the ledger picker of the posting fields
//
// A page is built of three pieces, the bank payments page being the model:
// its columns (`RecordColumn` list), its row form (a `RowFormConfig` given to
// `RecordRowForm`) and its page kind (a `RecordsPageKind` given to
// `useRecordsPage`). Where a page differs from payments, it sets one of these
// small options; left out, each keeps what payments do.
//
// Row form options (`RowFormConfig`, form/rowFormConfig.ts):
//   onFieldChange(values, field)  the values to hold after a field changed, such
//                                 as a narration filled in live; answers its input
//                                 when it changes nothing
//   snapshotOnSerialNumber        false: a new row's arriving serial number counts
//                                 as a change (Escape then asks before it goes)
//   saveNewRowOnLeave             leaving a field of a new row creates it once its
//                                 values are valid (fields not reached yet are not
//                                 marked); the row closes after its create
//   updateAfterCreate             saves asked for during the add row's create wait
//                                 for it and update the created record, instead of
//                                 being dropped (a field left, a flag ticked or a
//                                 choice made meanwhile do so on every page); the
//                                 row closes after them
//   escapeField(values, field)    Escape in an input: values to hold instead of
//                                 cancelling (null: cancel as usual)
//   emptyPatchEvent               false: an existing row's save with nothing to
//                                 send raises no local update
//   log                           the log lines after a create and an update; left
//                                 out, nothing is logged
//
// Page options (`RecordsPageKind`, page/useRecordsPage.ts):
//   loadRequiredFields            false: no required-fields map is loaded
//   logChanges                    false: received changes are not logged
//   texts.updateFailed, texts.batchDeleteFailed, texts.loadFailed
//                                 the page's own log texts for those failures
//   serverFirstDelete             the Delete item removes the row only once the
//                                 server deleted it; a failure only shows the error
//   passOnCellEditFailure         a refused cell edit is taken back, shown, and
//                                 thrown on to the caller
//   normalizeMerged               records merged from outside are normalised
// and the page state's `mergeRecord(record)` / `mergeRecords(records)` merge
// records changed elsewhere (a posting's ledger row, the rows a check updated)
// over the shown rows of their ids; rows not shown are left alone.
//
// Column option (`RecordColumn`): `noCellEdit` keeps a column's inline
// controls from saving (a flag the kind's update request does not carry,
// which a patch would clear); its box shows the value and takes no change.
//
// Building blocks of a page: `RecordsPageView` (title, tool bar, the table
// inside the posting context), `RecordsPageTable` (the table as a page gives
// it, for a page that lays itself out), `pageRowForm(config)` (the row form
// component of a configuration), the column builders of cells/columnKinds.tsx
// and the field kinds of form/fieldKinds.tsx, and the field rules of
// rules/recordFields.ts (dates, cheque numbers, amounts, validation, the
// "Field is empty" mark).

export { matchLedgers } from "./tally/tallyLedgers";
export { useTallyLedgers } from "./tally/useTallyLedgers";
