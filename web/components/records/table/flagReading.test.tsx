import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { BankPayment } from "@/lib/types";
import { FLAG_CASES } from "@/tests/flagCases";
import { cellSearchPieces } from "../toolbar/globalFilter";
import { paymentFormValues, paymentRowNarration } from "@/components/bank-payments/paymentRules";
import { rowAlertLookup } from "../rules/rowAlerts";
import { renderTableCell } from "./renderTableCell";

/** A post-dated cheque payment whose narration, once its PDC entry is made, is the stored one. */
const postDated = {
  id: "p1",
  paymentType: "CHEQUE",
  pvNo: "41",
  pvDate: "2025-03-01T00:00:00.000Z",
  chequeNo: "000123",
  chequeDate: "2025-04-10T00:00:00.000Z",
  favoredTo: "Gulf Traders",
  description: "Rent",
  amount: 1234.5,
  narration: "Stored",
};

describe("every reader of a stored flag reads it as the row form does", () => {
  it.each(FLAG_CASES)(
    "%j: set is %s in the table's box, the form, the narration, the row alert and the search",
    (value, set) => {
      const record = { id: "p1", bankEntry: value, realizedDate: "2025-03-05T00:00:00.000Z" };
      render(<>{renderTableCell({ value, record, columnId: "bankEntry" }, { type: "checkbox" })}</>);
      expect((screen.getByRole("checkbox", { name: "bankEntry" }) as HTMLInputElement).checked).toBe(set);

      expect(paymentFormValues({ bankEntry: value } as Partial<BankPayment>).bankEntry).toBe(set);
      expect(paymentRowNarration({ ...postDated, pdcEntry: value } as Partial<BankPayment>)).toMatch(
        set ? /^Stored$/ : /^PDC CHQ# 000123/,
      );

      const alertOf = rowAlertLookup([{ ...record, paymentType: "TT", bankReconciled: "Yes" }], "payments", "ADMIN");
      expect(alertOf("p1")?.type).toBe(set ? undefined : "bank_entry");

      const pieces = cellSearchPieces(value, { type: "checkbox" });
      if (set) expect(pieces).toEqual(["yes"]);
      else expect(pieces).not.toContain("yes");
    },
  );
});
