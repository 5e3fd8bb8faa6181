// The vouchers a posted flag makes in the accounting package: why a flag
// cannot be posted yet, the voucher lines per flag kind, the user's changes
// to them, and the XML texts exchanged with the package.
import { invalidParams, isPlainObject } from "../protocol.ts";
import type { BankRecord, TallySettings, TallyVoucher } from "../store.ts";

export const FLAG_KINDS = ["PDC_ENTRY", "BANK_ENTRY", "BANK_RECO"] as const;
export type FlagKind = (typeof FLAG_KINDS)[number];

/** The record field each flag kind sets. */
export const FLAG_FIELDS: Readonly<Record<FlagKind, string>> = {
  PDC_ENTRY: "pdcEntry",
  BANK_ENTRY: "bankEntry",
  BANK_RECO: "bankReconciled",
};

export interface BankAllocation {
  transactionType: string;
  instrumentNumber?: string;
  instrumentDate?: string;
  transferMode?: string;
  paymentFavouring?: string;
  bankName?: string;
  chequeCrossComment?: string;
}

export interface VoucherLine {
  ledger: string;
  amount: number;
  side: "Debit" | "Credit";
  editable: boolean;
  billType?: string;
  billName?: string;
  bank?: BankAllocation;
}

export interface Voucher {
  flagKind: FlagKind;
  voucherType: string;
  voucherNumber: string | null;
  /** YYYYMMDD, or empty when the record has no date for it. */
  date: string;
  reference: string;
  narration: string;
  lines: VoucherLine[];
  warnings: string[];
}

// ---- reading the record --------------------------------------------------

/** A flag counts as set when it is true, or a text such as "Yes", "OK", "Y", "TRUE" or "1". */
export function isFlagSet(value: unknown): boolean {
  if (value === true) return true;
  return typeof value === "string" && ["YES", "OK", "Y", "TRUE", "1"].includes(value.trim().toUpperCase());
}

const isBlank = (value: unknown) => typeof value !== "string" || value.trim() === "";
const text = (value: unknown) => (typeof value === "string" ? value.trim() : typeof value === "number" ? String(value) : "");
const readsAsDate = (value: unknown) => !isBlank(value) && !Number.isNaN(Date.parse(value as string));

/** A cheque payment whose cheque date lies after its PV date. */
export function isPostDatedCheque(row: BankRecord): boolean {
  if (text(row.paymentType).toUpperCase() !== "CHEQUE") return false;
  if (!readsAsDate(row.pvDate) || !readsAsDate(row.chequeDate)) return false;
  return Date.parse(row.chequeDate as string) > Date.parse(row.pvDate as string);
}

/** "YYYYMMDD" of a stored date, empty when there is none. */
export function packageDate(value: unknown): string {
  if (!readsAsDate(value)) return "";
  return new Date(Date.parse(value as string)).toISOString().slice(0, 10).replaceAll("-", "");
}

const realizationOf = (row: BankRecord) => (isBlank(row.realizationDate) ? row.realizedDate : row.realizationDate);

/**
 * Why a flag that is not set cannot be posted yet (empty: it can), in the
 * words the flag cells use.
 */
export function guardErrors(entityType: string, flagKind: FlagKind, row: BankRecord): string[] {
  if (entityType === "BANK_PAYMENT") {
    const postDated = isPostDatedCheque(row);
    switch (flagKind) {
      case "PDC_ENTRY":
        return postDated ? [] : ["Only a cheque payment dated before its cheque date needs a PDC entry"];
      case "BANK_ENTRY":
        if (postDated) {
          if (!isFlagSet(row.pdcEntry)) return ["Post the PDC entry first"];
          return isBlank(row.realizedDate) ? ["Add the realized date first"] : [];
        }
        if (isBlank(row.pvDate)) return ["Add the PV date first"];
        if (text(row.paymentType).toUpperCase() !== "CASH") return [];
        return [
          ...(isBlank(row.chequeNo) ? ["Add the cheque / cash count no first"] : []),
          ...(isBlank(row.chequeDate) ? ["Add the cheque date first"] : []),
        ];
      case "BANK_RECO":
        if (!isFlagSet(row.bankEntry)) return ["Post the bank entry first"];
        return isBlank(row.realizedDate) ? ["Add the realized date first"] : [];
    }
  }
  const realization = isBlank(realizationOf(row)) ? ["Add the realization date first"] : [];
  if (flagKind === "BANK_ENTRY") return realization;
  if (flagKind === "BANK_RECO") return isFlagSet(row.bankEntry) ? realization : ["Post the bank entry first"];
  return ["Unknown flag"];
}

// ---- building the voucher ------------------------------------------------

function withoutEmpty(allocation: BankAllocation): BankAllocation {
  return Object.fromEntries(
    Object.entries(allocation).filter(([, value]) => value !== undefined && value !== ""),
  ) as BankAllocation;
}

function paymentAllocation(row: BankRecord, settings: TallySettings): BankAllocation | undefined {
  if (!settings.emitBankAllocations) return undefined;
  const type = text(row.paymentType).toUpperCase();
  if (type === "CASH") return undefined;
  if (type === "TT") {
    return withoutEmpty({
      transactionType: "Inter Bank Transfer",
      instrumentNumber: text(row.ref),
      instrumentDate: packageDate(row.pvDate),
      transferMode: "TT",
      paymentFavouring: text(row.favoredTo),
    });
  }
  return withoutEmpty({
    transactionType: "Cheque",
    instrumentNumber: text(row.chequeNo),
    instrumentDate: packageDate(row.chequeDate),
    paymentFavouring: text(row.favoredTo),
    chequeCrossComment: "A/c Payee",
  });
}

const amountOf = (row: BankRecord) => (typeof row.amount === "number" && Number.isFinite(row.amount) ? row.amount : 0);
const cents = (value: number) => Math.round(value * 100) / 100;

function paymentVoucher(flagKind: FlagKind, row: BankRecord, settings: TallySettings): Omit<Voucher, "voucherNumber"> {
  const amount = amountOf(row);
  const party = text(row.favoredTo);
  const pvNo = text(row.pvNo);
  const partyLine: VoucherLine = {
    ledger: party,
    amount,
    side: "Debit",
    editable: true,
    ...(pvNo ? { billType: "New Ref", billName: `PV ${pvNo}` } : {}),
  };
  const base = { flagKind, reference: text(row.ref) || pvNo, narration: text(row.narration), warnings: [] as string[] };
  const bankLine = (credit: number): VoucherLine => {
    const bank = paymentAllocation(row, settings);
    return { ledger: settings.bankLedger, amount: cents(credit), side: "Credit", editable: false, ...(bank ? { bank } : {}) };
  };
  if (flagKind === "PDC_ENTRY") {
    return {
      ...base,
      voucherType: "Journal",
      date: packageDate(row.pvDate),
      lines: [partyLine, { ledger: settings.pdcLedger, amount, side: "Credit", editable: false }],
    };
  }
  const type = text(row.paymentType).toUpperCase();
  if (isPostDatedCheque(row)) {
    return {
      ...base,
      voucherType: "Payment",
      date: packageDate(row.realizedDate),
      lines: [{ ledger: settings.pdcLedger, amount, side: "Debit", editable: true }, bankLine(amount)],
    };
  }
  if (type === "CASH") {
    return {
      ...base,
      reference: text(row.ref) || text(row.chequeNo),
      voucherType: "Contra",
      date: packageDate(row.pvDate),
      lines: [{ ledger: settings.cashLedger, amount, side: "Debit", editable: true }, bankLine(amount)],
    };
  }
  if (type === "TT") {
    const salary = text(row.description).toLowerCase().includes("salary");
    const chargeLedger = salary ? settings.salaryChargeLedger : settings.ttChargeLedger;
    const charge = salary ? settings.salaryChargeAmount : settings.ttChargeAmount;
    const chargeLines: VoucherLine[] =
      charge > 0 && chargeLedger ? [{ ledger: chargeLedger, amount: charge, side: "Debit", editable: true }] : [];
    return {
      ...base,
      voucherType: "Payment",
      date: packageDate(row.pvDate),
      lines: [partyLine, ...chargeLines, bankLine(amount + (chargeLines[0]?.amount ?? 0))],
    };
  }
  return { ...base, voucherType: "Payment", date: packageDate(row.pvDate), lines: [partyLine, bankLine(amount)] };
}

function receiptVoucher(flagKind: FlagKind, row: BankRecord, settings: TallySettings): Omit<Voucher, "voucherNumber"> {
  const amount = amountOf(row);
  const code = text(row.bank).toUpperCase();
  const bankName = settings.bankNames.find((mapping) => mapping.code === code)?.name ?? "";
  const warnings =
    code && !bankName ? [`Bank code ${code} has no Tally bank name in the settings; the voucher carries no bank name`] : [];
  const bank = settings.emitBankAllocations
    ? withoutEmpty({
        transactionType: "Cheque",
        instrumentNumber: text(row.chequeNo),
        instrumentDate: packageDate(row.chequeDate),
        bankName,
      })
    : undefined;
  const billNo = text(row.billNo);
  return {
    flagKind,
    voucherType: "Receipt",
    date: packageDate(realizationOf(row)),
    reference: billNo || text(row.ref),
    narration: text(row.narration) || text(row.remarks),
    warnings,
    lines: [
      { ledger: settings.bankLedger, amount, side: "Debit", editable: false, ...(bank ? { bank } : {}) },
      {
        ledger: text(row.party) || text(row.favouredTo),
        amount,
        side: "Credit",
        editable: true,
        ...(billNo ? { billType: "Agst Ref", billName: billNo } : {}),
      },
    ],
  };
}

/**
 * The voucher posting a flag would make. A reconciliation mark makes no new
 * voucher: it names the bank entry's voucher and the bank date.
 */
export function buildVoucher(
  entityType: string,
  flagKind: FlagKind,
  row: BankRecord,
  settings: TallySettings,
  bankEntryVoucher: TallyVoucher | undefined,
): Voucher {
  if (flagKind === "BANK_RECO") {
    const warnings: string[] = [];
    if (settings.reconWriteMode === "off") warnings.push("Reconciliation write mode is off: only the VELK flag is set");
    if (!bankEntryVoucher) warnings.push("No bank entry voucher is recorded for this entry");
    const cash = text(row.paymentType).toUpperCase() === "CASH";
    return {
      flagKind,
      voucherType: bankEntryVoucher?.voucherType ?? (entityType === "BANK_RECEIPT" ? "Receipt" : cash ? "Contra" : "Payment"),
      voucherNumber: bankEntryVoucher?.voucherNumber ?? null,
      date: packageDate(entityType === "BANK_RECEIPT" ? realizationOf(row) : row.realizedDate),
      reference: "",
      narration: "",
      lines: [],
      warnings,
    };
  }
  const built = entityType === "BANK_RECEIPT" ? receiptVoucher(flagKind, row, settings) : paymentVoucher(flagKind, row, settings);
  return { ...built, voucherNumber: null };
}

// ---- the user's changes --------------------------------------------------

/** A real calendar day written YYYYMMDD, in 1900 or later. */
export function isRealPackageDate(value: string): boolean {
  const match = /^(\d{4})(\d{2})(\d{2})$/.exec(value);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return year >= 1900 && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

function overrideText(overrides: Record<string, unknown>, key: string): string | undefined {
  const value = overrides[key];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== "string") throw invalidParams(`overrides.${key} must be a text`);
  return value.trim();
}

/**
 * The voucher with the user's changes. Only editable lines change; the first
 * line that is not editable takes up the difference, as the package's
 * balancing line would.
 */
export function applyOverrides(voucher: Voucher, raw: unknown): Voucher {
  if (raw === undefined || raw === null) return voucher;
  if (!isPlainObject(raw)) throw invalidParams("overrides must be an object");
  const next: Voucher = structuredClone(voucher);
  const date = overrideText(raw, "date");
  const voucherNumber = overrideText(raw, "voucherNumber");
  if (voucher.flagKind === "BANK_RECO") {
    // A reconciliation mark writes the bank date on a voucher that exists: the
    // date and number stay as previewed (sending them unchanged is harmless).
    if (date !== undefined && date !== voucher.date) throw invalidParams("The date of a reconciliation mark cannot be changed");
    if (voucherNumber && voucherNumber !== voucher.voucherNumber) {
      throw invalidParams("The voucher number of a reconciliation mark cannot be changed");
    }
  } else {
    if (date !== undefined) {
      if (!isRealPackageDate(date)) throw invalidParams("overrides.date must be a real date written YYYYMMDD");
      next.date = date;
    }
    if (voucherNumber !== undefined) next.voucherNumber = voucherNumber || null;
  }
  const reference = overrideText(raw, "reference");
  if (reference !== undefined) next.reference = reference;
  const narration = overrideText(raw, "narration");
  if (narration !== undefined) next.narration = narration;
  if (raw.lines !== undefined && raw.lines !== null) {
    if (!Array.isArray(raw.lines)) throw invalidParams("overrides.lines must be a list");
    for (const change of raw.lines) {
      if (!isPlainObject(change) || !Number.isInteger(change.index))
        throw invalidParams("overrides.lines must hold an index per line");
      const line = next.lines[change.index as number];
      if (!line) throw invalidParams(`overrides.lines: there is no line ${String(change.index)}`);
      if (!line.editable) throw invalidParams(`overrides.lines: line ${String(change.index)} cannot be changed`);
      if (typeof change.ledger !== "string" || change.ledger.trim() === "")
        throw invalidParams("overrides.lines: a ledger must be a text");
      if (typeof change.amount !== "number" || !Number.isFinite(change.amount) || change.amount <= 0) {
        throw invalidParams("overrides.lines: an amount must be a number above 0");
      }
      line.ledger = change.ledger.trim();
      if (line.side === "Debit") line.amount = change.amount;
    }
    rebalance(next.lines);
  }
  return next;
}

function rebalance(lines: VoucherLine[]): void {
  const balancing = lines.find((line) => !line.editable);
  if (!balancing) return;
  let other = 0;
  let same = 0;
  for (const line of lines) {
    if (line === balancing) continue;
    if (line.side === balancing.side) same += line.amount;
    else other += line.amount;
  }
  balancing.amount = cents(other - same);
}

// ---- what travels to and from the package ---------------------------------

const escapeXml = (value: string) =>
  value.replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" })[c]!);

const tag = (name: string, value: string) => `<${name}>${escapeXml(value)}</${name}>`;

function envelope(company: string, body: string[]): string {
  return [
    "<ENVELOPE>",
    " <HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER>",
    " <BODY><IMPORTDATA>",
    `  <REQUESTDESC><REPORTNAME>Vouchers</REPORTNAME><STATICVARIABLES>${tag("SVCURRENTCOMPANY", company)}</STATICVARIABLES></REQUESTDESC>`,
    "  <REQUESTDATA><TALLYMESSAGE>",
    ...body.map((line) => `   ${line}`),
    "  </TALLYMESSAGE></REQUESTDATA>",
    " </IMPORTDATA></BODY>",
    "</ENVELOPE>",
  ].join("\n");
}

function lineXml(line: VoucherLine): string[] {
  const debit = line.side === "Debit";
  const out = [
    "<ALLLEDGERENTRIES.LIST>",
    ` ${tag("LEDGERNAME", line.ledger)}`,
    ` ${tag("ISDEEMEDPOSITIVE", debit ? "Yes" : "No")}`,
    ` ${tag("AMOUNT", (debit ? -line.amount : line.amount).toFixed(2))}`,
  ];
  if (line.billName) {
    out.push(
      ` <BILLALLOCATIONS.LIST>${tag("NAME", line.billName)}${tag("BILLTYPE", line.billType ?? "")}</BILLALLOCATIONS.LIST>`,
    );
  }
  if (line.bank) {
    const fields = Object.entries(line.bank).map(([key, value]) => tag(key.toUpperCase(), String(value)));
    out.push(` <BANKALLOCATIONS.LIST>${fields.join("")}</BANKALLOCATIONS.LIST>`);
  }
  out.push("</ALLLEDGERENTRIES.LIST>");
  return out;
}

/** The request that creates the voucher. */
export function createVoucherXml(company: string, voucher: Voucher): string {
  return envelope(company, [
    `<VOUCHER VCHTYPE="${escapeXml(voucher.voucherType)}" ACTION="Create">`,
    ` ${tag("DATE", voucher.date)}`,
    ` ${tag("VOUCHERTYPENAME", voucher.voucherType)}`,
    ...(voucher.voucherNumber ? [` ${tag("VOUCHERNUMBER", voucher.voucherNumber)}`] : []),
    ` ${tag("REFERENCE", voucher.reference)}`,
    ` ${tag("NARRATION", voucher.narration)}`,
    ...voucher.lines.flatMap((line) => lineXml(line).map((l) => ` ${l}`)),
    "</VOUCHER>",
  ]);
}

/** The request that writes (or, with an empty date, clears) the bank date on the bank entry's voucher. */
export function bankDateXml(
  company: string,
  voucherType: string,
  voucherNumber: string,
  bankDate: string,
  withStatus: boolean,
): string {
  return envelope(company, [
    `<VOUCHER VCHTYPE="${escapeXml(voucherType)}" ACTION="Alter">`,
    ` ${tag("VOUCHERNUMBER", voucherNumber)}`,
    ` ${tag("BANKERSDATE", bankDate)}`,
    ...(withStatus ? [` ${tag("RECONCILESTATUS", bankDate ? "Reconciled" : "Unreconciled")}`] : []),
    "</VOUCHER>",
  ]);
}

/** The request that deletes a voucher. */
export function deleteVoucherXml(company: string, voucherType: string, voucherNumber: string, date: string): string {
  return envelope(company, [
    `<VOUCHER VCHTYPE="${escapeXml(voucherType)}" ACTION="Delete">`,
    ` ${tag("DATE", date)}`,
    ` ${tag("VOUCHERNUMBER", voucherNumber)}`,
    "</VOUCHER>",
  ]);
}

/** The package's answer: what it created, altered or deleted, or the error. */
export function responseXml(result: {
  created?: number;
  altered?: number;
  deleted?: number;
  lastId?: string;
  error?: string;
}): string {
  return [
    "<RESPONSE>",
    ` ${tag("CREATED", String(result.created ?? 0))}`,
    ` ${tag("ALTERED", String(result.altered ?? 0))}`,
    ` ${tag("DELETED", String(result.deleted ?? 0))}`,
    ...(result.lastId ? [` ${tag("LASTVCHID", result.lastId)}`] : []),
    ` ${tag("ERRORS", result.error ? "1" : "0")}`,
    ...(result.error ? [` ${tag("LINEERROR", result.error)}`] : []),
    "</RESPONSE>",
  ].join("\n");
}
