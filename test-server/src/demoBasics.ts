// What the demonstration data is made with: a repeatable random source, and
// days and amounts written as the stored records and their narrations have them.

/** A small deterministic random source, so every demonstration start shows the same data. */
export function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Midnight UTC of a day, as records store dates. */
export const isoDay = (year: number, month: number, day: number) =>
  new Date(Date.UTC(year, month, day)).toISOString().slice(0, 10) + "T00:00:00.000Z";

/** An amount with two decimals and thousands separators. */
export const amountText = (amount: number) =>
  amount.toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** "dd/MM/yy" of a stored day. */
export const dayText = (iso: string) => `${iso.slice(8, 10)}/${iso.slice(5, 7)}/${iso.slice(2, 4)}`;

/** Who the demonstration pays, and what for. */
export const DEMO_PAYEES = [
  "Al Noor Trading LLC",
  "Emirates Office Supplies",
  "Gulf Logistics FZE",
  "Desert Rose Catering",
  "Blue Wave Maintenance",
  "Metro Electricals",
  "Falcon IT Services",
  "Oasis Stationery",
];
export const DEMO_DESCRIPTIONS = [
  "Office rent",
  "Stationery supplies",
  "Freight charges",
  "Staff catering",
  "AC maintenance",
  "Electrical repairs",
  "Software licences",
  "Printer cartridges",
];
