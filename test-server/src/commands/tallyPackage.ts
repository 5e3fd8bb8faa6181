// The accounting package as the stand-in simulates it: its company, the
// ledgers it holds, the settings that reach it, the ledger sync and the test
// controls that make it unreachable, slow or refuse the next post.
// Everything is deterministic: the same steps give the same answers.
import { randomUUID } from "node:crypto";
import type { Backend } from "../backend.ts";
import { invalidParams, isPlainObject } from "../protocol.ts";
import {
  emptyTallyState,
  type Store,
  type TallyBankName,
  type TallyLedger,
  type TallySettings,
  type TallyState,
  type TallySyncStatus,
} from "../store.ts";
import { isRealPackageDate } from "./tallyVouchers.ts";

/** The company the simulated package has open. */
export const PACKAGE_COMPANY = "Velk Demo Trading LLC";

export const RECON_WRITE_MODES = ["off", "bankersdate", "bankersdate_status"] as const;

/** The settings of a server whose settings were never saved. */
export function defaultTallySettings(): TallySettings {
  return {
    enabled: false,
    baseUrl: "http://127.0.0.1:9000",
    companyName: PACKAGE_COMPANY,
    bankLedger: "Emirates NBD Current A/c",
    pdcLedger: "PDC Issued",
    cashLedger: "Cash in Hand",
    ttChargeLedger: "Bank Charges",
    ttChargeAmount: 26.25,
    salaryChargeLedger: "Bank Charges",
    salaryChargeAmount: 2.1,
    paymentGroups: [
      "Sundry Creditors",
      "Indirect Expenses",
      "Direct Expenses",
      "Cash-in-Hand",
      "Loans & Advances (Asset)",
      "Duties & Taxes",
    ],
    receiptGroups: ["Sundry Debtors", "Indirect Incomes", "Direct Incomes", "Cash-in-Hand", "Loans (Liability)"],
    extraLedgers: [],
    bankNames: [],
    reconWriteMode: "bankersdate",
    requestTimeoutMs: 15_000,
    emitBankAllocations: true,
  };
}

/** Ledgers the package holds that a store without a sync does not list yet. */
const PACKAGE_ONLY_LEDGERS: readonly Omit<TallyLedger, "id">[] = [
  { name: "Emirates NBD Current A/c", parentGroup: "Bank Accounts", closingBalance: 412_350.75 },
  { name: "PDC Issued", parentGroup: "Current Liabilities", closingBalance: -58_200 },
  { name: "Al Waha Printing Press", parentGroup: "Sundry Creditors", closingBalance: -3_150 },
  { name: "Courier Charges", parentGroup: "Indirect Expenses", closingBalance: 1_240.5 },
  { name: "Jebel Ali Traders", parentGroup: "Sundry Debtors", closingBalance: 18_900 },
];

/** The posting state of the store; a data file written before it existed starts empty. */
export function tallyState(store: Store): TallyState {
  const state = (store.data.tally ??= emptyTallyState());
  const empty = emptyTallyState();
  for (const key of Object.keys(empty) as (keyof TallyState)[]) {
    if (state[key] === undefined) (state as unknown as Record<string, unknown>)[key] = empty[key];
  }
  return state;
}

/** The settings in force: the saved ones over the defaults. */
export function tallySettings(store: Store): TallySettings {
  return { ...defaultTallySettings(), ...(tallyState(store).settings ?? {}) };
}

// ---- reading a save request ------------------------------------------------

const TEXT_FIELDS = [
  "baseUrl",
  "companyName",
  "bankLedger",
  "pdcLedger",
  "cashLedger",
  "ttChargeLedger",
  "salaryChargeLedger",
] as const;
const AMOUNT_FIELDS = ["ttChargeAmount", "salaryChargeAmount"] as const;
const LIST_FIELDS = ["paymentGroups", "receiptGroups", "extraLedgers"] as const;
const FLAG_FIELDS = ["enabled", "emitBankAllocations"] as const;

function textList(key: string, value: unknown): string[] {
  if (!Array.isArray(value) || value.some((item) => typeof item !== "string"))
    throw invalidParams(`${key} must be a list of texts`);
  return (value as string[]).map((item) => item.trim()).filter((item) => item !== "");
}

function bankNames(value: unknown): TallyBankName[] {
  if (!Array.isArray(value)) throw invalidParams("bankNames must be a list");
  return value.map((row) => {
    if (!isPlainObject(row) || typeof row.code !== "string" || typeof row.name !== "string") {
      throw invalidParams("bankNames must hold rows of code and name texts");
    }
    return { code: row.code.trim().toUpperCase(), name: row.name.trim() };
  });
}

/**
 * The stored settings with the request's fields over them. A field the
 * request leaves out (or sends as null) keeps its stored value; keys that are
 * no setting are ignored.
 */
export function readTallySettings(current: TallySettings, request: Record<string, unknown>): TallySettings {
  const next: TallySettings = structuredClone(current);
  const given = (key: string) => request[key] !== undefined && request[key] !== null;
  for (const key of TEXT_FIELDS) {
    if (!given(key)) continue;
    if (typeof request[key] !== "string") throw invalidParams(`${key} must be a text`);
    next[key] = (request[key] as string).trim();
  }
  for (const key of AMOUNT_FIELDS) {
    if (!given(key)) continue;
    const value = request[key];
    if (typeof value !== "number" || !Number.isFinite(value) || value < 0)
      throw invalidParams(`${key} must be a number of at least 0`);
    next[key] = value;
  }
  for (const key of LIST_FIELDS) if (given(key)) next[key] = textList(key, request[key]);
  for (const key of FLAG_FIELDS) {
    if (!given(key)) continue;
    if (typeof request[key] !== "boolean") throw invalidParams(`${key} must be true or false`);
    next[key] = request[key] as boolean;
  }
  if (given("bankNames")) next.bankNames = bankNames(request.bankNames);
  if (given("reconWriteMode")) {
    const mode = request.reconWriteMode;
    if (!RECON_WRITE_MODES.includes(mode as TallySettings["reconWriteMode"])) {
      throw invalidParams(`reconWriteMode must be one of: ${RECON_WRITE_MODES.join(", ")}`);
    }
    next.reconWriteMode = mode as TallySettings["reconWriteMode"];
  }
  if (given("requestTimeoutMs")) {
    const timeout = request.requestTimeoutMs;
    if (typeof timeout !== "number" || !Number.isInteger(timeout) || timeout < 1) {
      throw invalidParams("requestTimeoutMs must be a whole number of milliseconds above 0");
    }
    next.requestTimeoutMs = timeout;
  }
  return next;
}

// ---- the package itself ----------------------------------------------------

/** What a post that a test made fail answers. */
export interface PostFailure {
  /** Default "FAILED"; "RECON_WRITE_UNSUPPORTED" answers as a package that cannot write reconciliation marks. */
  status?: string;
  error?: string;
}

/** Test controls of the simulated package. */
export interface TallyPackageHooks {
  /** The package does not answer: connection tests, syncs and posts fail. */
  setUnreachable(unreachable: boolean): void;
  /** Every request to the package takes `ms` longer (0: none). */
  setDelay(ms: number): void;
  /** The next post (or reconciliation mark) answers this failure instead of posting. */
  failNextPost(failure?: PostFailure): void;
  /** A ledger the package holds from now on; the next sync brings it in. */
  addLedger(ledger: Omit<TallyLedger, "id">): void;
  /** A receipt voucher the package holds from now on (entered there, not posted by VELK). */
  addReceiptVoucher(voucher: ReceiptVoucherInput): PackageReceiptVoucher;
  /** Back to a reachable, quick package that posts. */
  reset(): void;
}

export class TallyPackage implements TallyPackageHooks {
  unreachable = false;
  delayMs = 0;
  private failure: PostFailure | null = null;
  private readonly added: Omit<TallyLedger, "id">[] = [];
  private readonly receiptBook: PackageReceiptVoucher[] = [];

  setUnreachable(unreachable: boolean): void {
    this.unreachable = unreachable;
  }

  setDelay(ms: number): void {
    this.delayMs = Math.max(0, ms);
  }

  failNextPost(failure: PostFailure = {}): void {
    this.failure = { ...failure };
  }

  addLedger(ledger: Omit<TallyLedger, "id">): void {
    this.added.push({ ...ledger });
  }

  addReceiptVoucher(input: ReceiptVoucherInput): PackageReceiptVoucher {
    const voucher = readReceiptVoucher(input, this.receiptBook.length);
    if (this.receiptBook.some((held) => held.tallyMasterId === voucher.tallyMasterId)) {
      throw new Error(`The package already holds a voucher with master id ${voucher.tallyMasterId}`);
    }
    this.receiptBook.push(voucher);
    return { ...voucher, billNos: [...voucher.billNos] };
  }

  /** The receipt vouchers dated in a year, by date, then voucher number, then master id. */
  receiptVouchers(year: number): PackageReceiptVoucher[] {
    return this.receiptBook
      .filter((voucher) => voucher.voucherDate.startsWith(String(year)))
      .sort(
        (a, b) =>
          a.voucherDate.localeCompare(b.voucherDate) ||
          a.voucherNumber.localeCompare(b.voucherNumber, "en", { numeric: true }) ||
          a.tallyMasterId.localeCompare(b.tallyMasterId),
      )
      .map((voucher) => ({ ...voucher, billNos: [...voucher.billNos] }));
  }

  reset(): void {
    this.unreachable = false;
    this.delayMs = 0;
    this.failure = null;
  }

  /** The failure a test asked for, once. */
  takeFailure(): PostFailure | null {
    const failure = this.failure;
    this.failure = null;
    return failure;
  }

  /** Waits as long as a test made the package slow. */
  async answerDelay(): Promise<void> {
    if (this.delayMs > 0) await new Promise((resolve) => setTimeout(resolve, this.delayMs));
  }

  /** The ledgers the package holds: those listed already, then the ones only the package knows, by name. */
  ledgers(listed: readonly TallyLedger[]): Omit<TallyLedger, "id">[] {
    const byName = new Map<string, Omit<TallyLedger, "id">>();
    for (const ledger of [...listed, ...PACKAGE_ONLY_LEDGERS, ...this.added]) {
      const key = ledger.name.trim().toLowerCase();
      if (!byName.has(key))
        byName.set(key, { name: ledger.name, parentGroup: ledger.parentGroup, closingBalance: ledger.closingBalance });
    }
    return [...byName.values()];
  }
}

// ---- receipt vouchers entered in the package ------------------------------

/** A receipt voucher as the package's day book holds it. */
export interface PackageReceiptVoucher {
  /** The package's own id of the voucher. */
  tallyMasterId: string;
  voucherType: string;
  voucherNumber: string;
  /** YYYYMMDD. */
  voucherDate: string;
  /** The ledger credited. */
  party: string;
  reference: string;
  /** The bank ledger debited. */
  bank: string;
  /** YYYYMMDD, or empty before the bank date is set. */
  bankersDate: string;
  amount: number;
  narration: string;
  /** Bill references the voucher settles. */
  billNos: string[];
  /** Cheque number of the bank allocation, or empty. */
  instrumentNumber: string;
  /** YYYYMMDD of the bank allocation's cheque date, or empty. */
  instrumentDate: string;
}

/** What a test gives for a voucher; left-out texts are empty and the master id is made from its position. */
export type ReceiptVoucherInput = Pick<PackageReceiptVoucher, "voucherNumber" | "voucherDate" | "amount"> &
  Partial<PackageReceiptVoucher>;

function readReceiptVoucher(input: ReceiptVoucherInput, position: number): PackageReceiptVoucher {
  const text = (key: keyof PackageReceiptVoucher, fallback = ""): string => {
    const value = input[key];
    if (value === undefined || value === null) return fallback;
    if (typeof value !== "string") throw new Error(`${key} must be a text`);
    return value.trim();
  };
  const voucherNumber = text("voucherNumber");
  if (voucherNumber === "") throw new Error("voucherNumber must be a non-empty text");
  const voucherDate = text("voucherDate");
  if (!isRealPackageDate(voucherDate)) throw new Error("voucherDate must be a real date written YYYYMMDD");
  for (const key of ["bankersDate", "instrumentDate"] as const) {
    const value = text(key);
    if (value !== "" && !isRealPackageDate(value)) throw new Error(`${key} must be a real date written YYYYMMDD`);
  }
  if (typeof input.amount !== "number" || !Number.isFinite(input.amount) || input.amount <= 0) {
    throw new Error("amount must be a number above 0");
  }
  const billNos = input.billNos ?? [];
  if (!Array.isArray(billNos) || billNos.some((bill) => typeof bill !== "string"))
    throw new Error("billNos must be a list of texts");
  return {
    tallyMasterId: text("tallyMasterId", String(50_001 + position)),
    voucherType: text("voucherType", "Receipt"),
    voucherNumber,
    voucherDate,
    party: text("party"),
    reference: text("reference"),
    bank: text("bank"),
    bankersDate: text("bankersDate"),
    amount: input.amount,
    narration: text("narration"),
    billNos: billNos.map((bill) => bill.trim()).filter((bill) => bill !== ""),
    instrumentNumber: text("instrumentNumber"),
    instrumentDate: text("instrumentDate"),
  };
}

const packages = new WeakMap<Backend, TallyPackage>();

/** The simulated package of one running server. */
export function tallyPackageOf(backend: Backend): TallyPackage {
  let found = packages.get(backend);
  if (!found) {
    found = new TallyPackage();
    packages.set(backend, found);
  }
  return found;
}

/** Why the package cannot be reached at the configured address. */
export const unreachableText = (settings: TallySettings) => `Tally is not reachable at ${settings.baseUrl || "(no URL set)"}`;

/** The connection test: reachable, and whether the configured company is open in the package. */
export function testConnection(pkg: TallyPackage, settings: TallySettings) {
  if (pkg.unreachable) return { reachable: false, companyMatches: false, message: unreachableText(settings) };
  const companyMatches = settings.companyName.trim().toLowerCase() === PACKAGE_COMPANY.toLowerCase();
  return {
    reachable: true,
    companyMatches,
    message: companyMatches
      ? `Connected to Tally; company "${PACKAGE_COMPANY}" is open`
      : `Tally answered, but company "${settings.companyName}" is not open (open: "${PACKAGE_COMPANY}")`,
  };
}

const inGroups = (ledger: Pick<TallyLedger, "parentGroup">, groups: readonly string[]) =>
  groups.some((group) => group.toLowerCase() === ledger.parentGroup.toLowerCase());

/** The status of a sync that finished at `now` and left `ledgers` in the store. */
export function syncedStatus(
  settings: TallySettings,
  ledgers: readonly Pick<TallyLedger, "parentGroup">[],
  now: Date,
): TallySyncStatus {
  const payment = ledgers.filter((l) => inGroups(l, settings.paymentGroups)).length;
  const receipt = ledgers.filter((l) => inGroups(l, settings.receiptGroups)).length;
  const other = ledgers.filter((l) => !inGroups(l, settings.paymentGroups) && !inGroups(l, settings.receiptGroups)).length;
  return {
    ledgerCount: ledgers.length,
    paymentCount: payment,
    receiptCount: receipt,
    otherCount: other,
    finishedAt: now.toISOString(),
    status: "OK",
    error: null,
  };
}

/**
 * A ledger sync: the store's list becomes the package's ledgers (those listed
 * before keep their ids and come first). An unreachable package leaves the
 * list as it was and answers the failure.
 */
export function syncLedgers(store: Store, pkg: TallyPackage, now: Date): TallySyncStatus {
  const settings = tallySettings(store);
  const state = tallyState(store);
  const previous = state.syncStatus;
  if (pkg.unreachable) {
    state.syncStatus = {
      ledgerCount: previous?.ledgerCount ?? 0,
      paymentCount: previous?.paymentCount ?? 0,
      receiptCount: previous?.receiptCount ?? 0,
      otherCount: previous?.otherCount ?? 0,
      finishedAt: now.toISOString(),
      status: "FAILED",
      error: unreachableText(settings),
    };
  } else {
    const listed = store.data.tallyLedgers;
    const ids = new Map(listed.map((ledger) => [ledger.name.trim().toLowerCase(), ledger.id]));
    const ledgers = pkg
      .ledgers(listed)
      .map((ledger) => ({ id: ids.get(ledger.name.trim().toLowerCase()) ?? randomUUID(), ...ledger }));
    store.data.tallyLedgers = ledgers;
    state.syncStatus = syncedStatus(settings, ledgers, now);
  }
  store.changed();
  return { ...state.syncStatus };
}

/** The status before any sync. */
export const NEVER_SYNCED: TallySyncStatus = {
  ledgerCount: 0,
  paymentCount: 0,
  receiptCount: 0,
  otherCount: 0,
  finishedAt: null,
  status: null,
  error: null,
};

/** The ledgers a filter lists: those of its groups in the store's order, then the extra names not among them. */
export function ledgersFor(store: Store, filter: string): TallyLedger[] {
  const settings = tallySettings(store);
  const groups = filter === "payment" ? settings.paymentGroups : filter === "receipt" ? settings.receiptGroups : null;
  if (!groups) throw invalidParams("filter must be one of: payment, receipt");
  const listed = store.data.tallyLedgers.filter((ledger) => inGroups(ledger, groups)).map((ledger) => ({ ...ledger }));
  const names = new Set(listed.map((ledger) => ledger.name.trim().toLowerCase()));
  for (const name of settings.extraLedgers) {
    const key = name.trim().toLowerCase();
    if (names.has(key)) continue;
    names.add(key);
    const synced = store.data.tallyLedgers.find((ledger) => ledger.name.trim().toLowerCase() === key);
    listed.push(synced ? { ...synced } : { id: `extra:${name}`, name, parentGroup: "", closingBalance: null });
  }
  return listed;
}
