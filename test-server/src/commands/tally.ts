// Posting to the accounting package: its settings, the connection test, the
// ledger sync and lists, and posting a record's flags (preview, post, take
// back, the last attempt per flag). The package itself is simulated in
// ./tallyPackage.ts; its vouchers are built in ./tallyVouchers.ts.
// Nothing here logs what is sent to the package.
import { randomUUID } from "node:crypto";
import { CHANGE_KEYS, adminOnly, signedIn, type CommandTable, type UserContext } from "../context.ts";
import type { Params } from "../params.ts";
import { invalidParams, notFound } from "../protocol.ts";
import { changeRecord } from "../records/commands.ts";
import { BANK_PAYMENT, BANK_RECEIPT, copy, type RecordKind } from "../records/kinds.ts";
import type { BankRecord, Store, TallyPostEntry, TallyVoucher } from "../store.ts";
import {
  NEVER_SYNCED,
  ledgersFor,
  readTallySettings,
  syncLedgers,
  tallyPackageOf,
  tallySettings,
  tallyState,
  testConnection,
  unreachableText,
  type TallyPackage,
} from "./tallyPackage.ts";
import {
  FLAG_FIELDS,
  FLAG_KINDS,
  applyOverrides,
  bankDateXml,
  buildVoucher,
  createVoucherXml,
  deleteVoucherXml,
  guardErrors,
  isFlagSet,
  responseXml,
  type FlagKind,
  type Voucher,
} from "./tallyVouchers.ts";

/** The kinds whose flags post, with the flag kinds each has. */
export function postingKind(entityType: string): { kind: RecordKind; flags: readonly FlagKind[] } {
  if (entityType === BANK_PAYMENT.entityType) return { kind: BANK_PAYMENT, flags: FLAG_KINDS };
  if (entityType === BANK_RECEIPT.entityType) return { kind: BANK_RECEIPT, flags: ["BANK_ENTRY", "BANK_RECO"] };
  throw invalidParams("entityType must be BANK_PAYMENT or BANK_RECEIPT");
}

interface Target {
  entityType: string;
  kind: RecordKind;
  record: BankRecord;
  flagKind: FlagKind;
}

function readTarget(params: Params, ctx: UserContext): Target {
  const request = params.nested("request");
  const entityType = request.str("entityType");
  const { kind, flags } = postingKind(entityType);
  const flagKind = request.str("flagKind") as FlagKind;
  if (!flags.includes(flagKind)) throw invalidParams(`flagKind must be one of: ${flags.join(", ")}`);
  const entityId = request.id("entityId");
  const record = ctx.store.recordsOf(kind.entityType).find((r) => r.id === entityId);
  if (!record) throw notFound(`${kind.label} not found`);
  return { entityType, kind, record, flagKind };
}

const voucherOf = (store: Store, target: Pick<Target, "entityType" | "record">, flagKind: FlagKind) =>
  tallyState(store).vouchers.find(
    (v) => v.entityType === target.entityType && v.entityId === target.record.id && v.flagKind === flagKind,
  );

/** Keeps an attempt as the last one of its flag kind. */
function recordAttempt(
  ctx: UserContext,
  target: Target,
  attempt: Omit<TallyPostEntry, "id" | "entityType" | "entityId" | "flagKind" | "updatedAt">,
) {
  const state = tallyState(ctx.store);
  const key = (p: TallyPostEntry) =>
    p.entityType === target.entityType && p.entityId === target.record.id && p.flagKind === target.flagKind;
  state.posts = state.posts.filter((p) => !key(p));
  state.posts.push({
    id: randomUUID(),
    entityType: target.entityType,
    entityId: target.record.id,
    flagKind: target.flagKind,
    updatedAt: ctx.now().toISOString(),
    ...attempt,
  });
  ctx.store.changed();
}

/** The history action of a post, by flag kind; taking a posting back is logged as TALLY_UNDO. */
const POSTED_AS: Readonly<Record<FlagKind, string>> = {
  PDC_ENTRY: "TALLY_PDC",
  BANK_ENTRY: "TALLY_ENTRY",
  BANK_RECO: "TALLY_RECO",
};

/** Sets (posted) or clears (taken back) the record's flag, with its history entry and the row pushed to every client. */
function setFlag(ctx: UserContext, target: Target, set: boolean): BankRecord {
  const field = FLAG_FIELDS[target.flagKind];
  if (isFlagSet(target.record[field]) === set) return copy(target.record);
  const action = set ? POSTED_AS[target.flagKind] : "TALLY_UNDO";
  return changeRecord(ctx, target.kind, target.record, { [field]: set ? "Yes" : "" }, action);
}

function preview(ctx: UserContext, target: Target) {
  const settings = tallySettings(ctx.store);
  const set = isFlagSet(target.record[FLAG_FIELDS[target.flagKind]]);
  const recorded = voucherOf(ctx.store, target, target.flagKind);
  if (target.flagKind === "BANK_ENTRY" && recorded && !set) {
    return {
      flagKind: target.flagKind,
      voucherType: recorded.voucherType,
      voucherNumber: recorded.voucherNumber,
      date: recorded.voucherDate,
      reference: "",
      narration: "",
      lines: [],
      warnings: [],
      willBeBlocked: false,
      guardErrors: [],
      localOnly: true,
    };
  }
  const voucher = buildVoucher(
    target.entityType,
    target.flagKind,
    target.record,
    settings,
    voucherOf(ctx.store, target, "BANK_ENTRY"),
  );
  const errors = set ? [] : guardErrors(target.entityType, target.flagKind, target.record);
  return { ...voucher, willBeBlocked: errors.length > 0, guardErrors: errors, localOnly: false };
}

const result = (
  status: string,
  fields: { voucherNumber?: string | null; ledgerRow?: BankRecord | null; warnings?: string[]; error?: string | null },
) => ({
  status,
  voucherNumber: fields.voucherNumber ?? null,
  ledgerRow: fields.ledgerRow ?? null,
  warnings: fields.warnings ?? [],
  error: fields.error ?? null,
});

const DEFAULT_FAILURE = "Tally refused the voucher";
const RECON_UNSUPPORTED = "This Tally build cannot accept reconciliation marks";

/**
 * Sends a request to the package: null when it took it, else the failed
 * attempt (recorded) as its status and error. Unreachable gives no reply text.
 */
async function sendToPackage(
  ctx: UserContext,
  pkg: TallyPackage,
  target: Target,
  attempt: { voucherNumber: string | null; voucherDate: string | null; requestXml: string },
): Promise<{ status: string; error: string } | null> {
  await pkg.answerDelay();
  const failure = pkg.unreachable ? { status: "FAILED", error: unreachableText(tallySettings(ctx.store)) } : pkg.takeFailure();
  if (!failure) return null;
  const status = failure.status ?? "FAILED";
  const error = failure.error ?? (status === "RECON_WRITE_UNSUPPORTED" ? RECON_UNSUPPORTED : DEFAULT_FAILURE);
  recordAttempt(ctx, target, { ...attempt, status, error, responseXml: pkg.unreachable ? null : responseXml({ error }) });
  return { status, error };
}

/** The request the package would get for this flag, and the voucher it makes. */
function packageRequest(ctx: UserContext, target: Target, voucher: Voucher): string | null {
  const settings = tallySettings(ctx.store);
  if (target.flagKind !== "BANK_RECO") return createVoucherXml(settings.companyName, voucher);
  if (settings.reconWriteMode === "off" || !voucher.voucherNumber) return null;
  return bankDateXml(
    settings.companyName,
    voucher.voucherType,
    voucher.voucherNumber,
    voucher.date,
    settings.reconWriteMode === "bankersdate_status",
  );
}

async function post(params: Params, ctx: UserContext, pkg: TallyPackage) {
  const target = readTarget(params, ctx);
  const overrides = params.nested("request").raw.overrides;
  const settings = tallySettings(ctx.store);
  const recorded = voucherOf(ctx.store, target, target.flagKind);
  if (recorded) {
    recorded.cleared = false;
    const row = setFlag(ctx, target, true);
    recordAttempt(ctx, target, {
      status: "EXISTS",
      voucherNumber: recorded.voucherNumber,
      voucherDate: recorded.voucherDate,
      error: null,
      requestXml: null,
      responseXml: null,
    });
    return result("EXISTS", { voucherNumber: recorded.voucherNumber, ledgerRow: row });
  }
  const set = isFlagSet(target.record[FLAG_FIELDS[target.flagKind]]);
  const blocked = set ? [] : guardErrors(target.entityType, target.flagKind, target.record);
  if (blocked.length > 0) return result("BLOCKED", { error: blocked.join(" · ") });

  const bankEntry = voucherOf(ctx.store, target, "BANK_ENTRY");
  const voucher = applyOverrides(
    buildVoucher(target.entityType, target.flagKind, target.record, settings, bankEntry),
    overrides,
  );
  const state = tallyState(ctx.store);
  const number =
    target.flagKind === "BANK_RECO" ? voucher.voucherNumber : (voucher.voucherNumber ?? String(state.voucherSeq + 1));
  const request = packageRequest(ctx, target, { ...voucher, voucherNumber: number });
  const attempt = { voucherNumber: number, voucherDate: voucher.date, requestXml: request };

  if (request !== null) {
    const failure = await sendToPackage(ctx, pkg, target, { ...attempt, requestXml: request });
    if (failure) return result(failure.status, { error: failure.error, warnings: voucher.warnings });
  }
  if (target.flagKind !== "BANK_RECO" && voucher.voucherNumber === null) state.voucherSeq += 1;
  const made: TallyVoucher = {
    entityType: target.entityType,
    entityId: target.record.id,
    flagKind: target.flagKind,
    voucherType: voucher.voucherType,
    voucherNumber: number ?? "",
    voucherDate: voucher.date,
    origin: "VELK",
    cleared: false,
  };
  state.vouchers.push(made);
  const row = setFlag(ctx, target, true);
  const reply =
    request === null
      ? null
      : responseXml(target.flagKind === "BANK_RECO" ? { altered: 1 } : { created: 1, lastId: number ?? "" });
  recordAttempt(ctx, target, { ...attempt, status: "SUCCESS", error: null, responseXml: reply });
  return result("SUCCESS", { voucherNumber: number, ledgerRow: row, warnings: voucher.warnings });
}

/** What must be taken back first before a flag can be. */
function revertBlock(target: Target): string | null {
  if (target.flagKind === "BANK_ENTRY" && isFlagSet(target.record.bankReconciled))
    return "Remove the reconciliation from Tally first";
  if (target.flagKind === "PDC_ENTRY" && isFlagSet(target.record.bankEntry)) return "Delete the bank entry from Tally first";
  return null;
}

async function revert(params: Params, ctx: UserContext, pkg: TallyPackage) {
  if (params.nested("request").raw.confirm !== true) throw invalidParams("confirm must be true");
  const target = readTarget(params, ctx);
  const settings = tallySettings(ctx.store);
  const state = tallyState(ctx.store);
  const recorded = voucherOf(ctx.store, target, target.flagKind);
  const blocked = revertBlock(target);
  if (blocked) return result("BLOCKED", { error: blocked });

  if (recorded?.origin === "MATCHED" || !recorded) {
    // Nothing of ours to take out of the package: only the flag is cleared.
    if (recorded) recorded.cleared = true;
    const row = setFlag(ctx, target, false);
    const status = recorded ? "MATCHED_REVERTED" : "REVERTED";
    const warnings = recorded ? [] : ["No Tally voucher was recorded for this flag; only the VELK flag was cleared"];
    recordAttempt(ctx, target, {
      status,
      voucherNumber: recorded?.voucherNumber ?? null,
      voucherDate: recorded?.voucherDate ?? null,
      error: null,
      requestXml: null,
      responseXml: null,
    });
    return result(status, { voucherNumber: recorded?.voucherNumber ?? null, ledgerRow: row, warnings });
  }

  const reco = target.flagKind === "BANK_RECO";
  const bankEntry = voucherOf(ctx.store, target, "BANK_ENTRY");
  const request = reco
    ? settings.reconWriteMode === "off" || !bankEntry
      ? null
      : bankDateXml(
          settings.companyName,
          bankEntry.voucherType,
          bankEntry.voucherNumber,
          "",
          settings.reconWriteMode === "bankersdate_status",
        )
    : deleteVoucherXml(settings.companyName, recorded.voucherType, recorded.voucherNumber, recorded.voucherDate);
  const attempt = { voucherNumber: recorded.voucherNumber || null, voucherDate: recorded.voucherDate, requestXml: request };
  if (request !== null) {
    const failure = await sendToPackage(ctx, pkg, target, { ...attempt, requestXml: request });
    if (failure) return result(failure.status, { error: failure.error, voucherNumber: attempt.voucherNumber });
  }
  state.vouchers = state.vouchers.filter((v) => v !== recorded);
  const row = setFlag(ctx, target, false);
  const reply = request === null ? null : responseXml(reco ? { altered: 1 } : { deleted: 1 });
  recordAttempt(ctx, target, { ...attempt, status: "REVERTED", error: null, responseXml: reply });
  return result("REVERTED", { voucherNumber: attempt.voucherNumber, ledgerRow: row });
}

function history(params: Params, ctx: UserContext) {
  const request = params.nested("request");
  const entityType = request.str("entityType");
  postingKind(entityType);
  const entityId = request.id("entityId");
  return tallyState(ctx.store)
    .posts.filter((p) => p.entityType === entityType && p.entityId === entityId)
    .sort((a, b) => FLAG_KINDS.indexOf(a.flagKind as FlagKind) - FLAG_KINDS.indexOf(b.flagKind as FlagKind))
    .map(({ entityType: _type, entityId: _id, ...wire }) => ({ ...wire }));
}

/** The queue of the commands that write vouchers after waiting for the package. */
export const TALLY_WRITES = "tally-writes";

/** Pushes an event once the reply of the running command has gone out. */
const pushAfterReply = (ctx: UserContext, event: string) => setImmediate(() => ctx.backend.push(event, null));

/**
 * Records that the package already held a bank entry voucher for a record,
 * as a match with the package finds it: the flag is set and the voucher is
 * not ours to delete.
 */
export function recordMatchedVoucher(
  store: Store,
  now: Date,
  match: { entityType: string; entityId: string; voucherNumber: string; voucherDate: string; voucherType?: string },
): void {
  const { kind } = postingKind(match.entityType);
  const record = store.recordsOf(kind.entityType).find((r) => r.id === match.entityId);
  if (!record) throw notFound(`${kind.label} not found`);
  const state = tallyState(store);
  const same = (v: { entityType: string; entityId: string; flagKind: string }) =>
    v.entityType === match.entityType && v.entityId === match.entityId && v.flagKind === "BANK_ENTRY";
  state.vouchers = state.vouchers.filter((v) => !same(v));
  state.vouchers.push({
    entityType: match.entityType,
    entityId: match.entityId,
    flagKind: "BANK_ENTRY",
    voucherType: match.voucherType ?? (kind.entityType === "BANK_RECEIPT" ? "Receipt" : "Payment"),
    voucherNumber: match.voucherNumber,
    voucherDate: match.voucherDate,
    origin: "MATCHED",
    cleared: false,
  });
  state.posts = state.posts.filter((p) => !same(p));
  state.posts.push({
    id: randomUUID(),
    entityType: match.entityType,
    entityId: match.entityId,
    flagKind: "BANK_ENTRY",
    status: "MATCHED",
    voucherNumber: match.voucherNumber,
    voucherDate: match.voucherDate,
    updatedAt: now.toISOString(),
    error: null,
    requestXml: null,
    responseXml: null,
  });
  record.bankEntry = "Yes";
  store.changed();
}

export const tallyCommands: CommandTable = {
  get_tally_settings: signedIn((_p, ctx) => tallySettings(ctx.store)),

  save_tally_settings: adminOnly((p, ctx) => {
    const state = tallyState(ctx.store);
    state.settings = readTallySettings(tallySettings(ctx.store), p.obj("request"));
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.tally });
    return null;
  }),

  test_tally_connection: signedIn(async (_p, ctx) => {
    const pkg = tallyPackageOf(ctx.backend);
    await pkg.answerDelay();
    return testConnection(pkg, tallySettings(ctx.store));
  }),

  start_tally_ledger_sync: signedIn(async (_p, ctx) => {
    const pkg = tallyPackageOf(ctx.backend);
    await pkg.answerDelay();
    const status = syncLedgers(ctx.store, pkg, ctx.now());
    pushAfterReply(ctx, "TALLY_SYNC_DONE");
    return status;
  }),

  get_tally_sync_status: signedIn((_p, ctx) => ({ ...(tallyState(ctx.store).syncStatus ?? NEVER_SYNCED) })),

  list_tally_ledgers: signedIn((p, ctx) => ledgersFor(ctx.store, p.str("filter"))),

  tally_preview_post: signedIn((p, ctx) => preview(ctx, readTarget(p, ctx))),

  // A post or a taking back looks for the recorded voucher, waits for the package and then records
  // what it made: one runs at a time (the package takes one request at a time), so that a second post
  // of the same flag finds the first one's voucher, and two posts never take the same voucher number.
  tally_post: signedIn((p, ctx) => ctx.backend.serially(TALLY_WRITES, () => post(p, ctx, tallyPackageOf(ctx.backend)))),

  tally_revert_reconciliation: signedIn((p, ctx) =>
    ctx.backend.serially(TALLY_WRITES, () => revert(p, ctx, tallyPackageOf(ctx.backend))),
  ),

  get_tally_post: signedIn((p, ctx) => history(p, ctx)),
};
