// Amounts in AED, file sizes and the display of stored enumeration values.

const aedFormat = new Intl.NumberFormat("en-AE", {
  style: "currency",
  currency: "AED",
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

const amountFormat = new Intl.NumberFormat("en-AE", {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

/** An amount in AED with the currency, two decimals and grouping ("AED 1,234.50"). */
export function formatAed(amount: number): string {
  return aedFormat.format(amount);
}

/** An amount with two decimals and grouping, without the currency ("1,234.50"). */
export function formatAmount(amount: number): string {
  return amountFormat.format(amount);
}

const SIZE_UNITS = ["B", "KB", "MB", "GB"] as const;

/** A byte count as "1023 B", "1.5 KB", "1.0 MB" (counts below 1024 GB). */
export function formatFileSize(bytes: number): string {
  if (bytes === 0) return "0 B";
  // The integer part of log base 1024, counted exactly (floating logarithms
  // put 1024^3 just below 3).
  let unit = 0;
  while (unit < SIZE_UNITS.length - 1 && bytes >= 1024 ** (unit + 1)) unit++;
  const value = bytes / 1024 ** unit;
  return `${value.toFixed(unit === 0 ? 0 : 1)} ${SIZE_UNITS[unit]}`;
}

/** A stored value for display: every "_" becomes a blank ("CHEQUE_COPY" → "CHEQUE COPY"). */
export function underscoresToSpaces(text: string): string {
  return text.replaceAll("_", " ");
}

/** Style of an underlined tab trigger (the dashboard's tabs). */
export const UNDERLINE_TAB_CLASS =
  "rounded-none border-b-2 border-transparent bg-transparent px-4 py-2.5 text-xs font-semibold text-muted-foreground shadow-none data-[state=active]:border-primary data-[state=active]:bg-transparent data-[state=active]:text-foreground data-[state=active]:shadow-none";
