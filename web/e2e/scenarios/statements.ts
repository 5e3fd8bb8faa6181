// The statement import dialog of the reconciliation page, in any browser
// lane: a statement picked in the system's file chooser is read, its lines
// listed and imported.

import { utils, write } from "@e965/xlsx";
import { beforeEach, describe, expect, it } from "vitest";
import { button, css, dialog, inside, toast, type Lane } from "../lanes/ui.ts";
import { YEAR, YY, day, setUpLane } from "./setup.ts";

/** January's statement in the bank's layout: two lines under the bank's head rows. */
function januaryStatement(): Buffer {
  const rows = [
    ["Commercial Bank Dubai"],
    ["Account Number : 1001234567"],
    [`Period From 01-Jan-${YEAR} to 31-Jan-${YEAR}`],
    [],
    ["Date", "Value Date", "Description", "Cheque No", "Debit", "Credit", "Balance"],
    [`02-Jan-${YEAR}`, `02-Jan-${YEAR}`, "TRANSFER FROM ACME", null, null, "1,500.00", 11500],
    [`08-Jan-${YEAR}`, `09-Jan-${YEAR}`, "CHQ 4411 GULF SUPPLIES", "004411", 980.5, null, 10519.5],
  ];
  const book = utils.book_new();
  utils.book_append_sheet(book, utils.sheet_add_aoa({}, rows), "Statement");
  return Buffer.from(write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer);
}

export function statementScenarios(lane: Lane): void {
  const { env, signedIn } = setUpLane(lane, { testHooks: true });

  beforeEach(() => {
    const { data } = env.run.server.store;
    data.statements = [];
    data.statementImports = [];
    data.reconciliationLinks = [];
  });

  describe("the statement import dialog", () => {
    it("reads a statement picked in the file chooser, lists its lines and imports them", async () => {
      const ui = await signedIn("/bank-reconciliation", button("Import statement"));
      await ui.click(button("Import statement"));
      const importing = dialog("Import bank statement");
      await ui.waitFor(importing);
      await ui.pickFiles(
        inside(importing, css("button", { text: "Drag & drop your statement here" })),
        css('[data-testid="statement-file-input"]'),
        [{ name: "jan.xlsx", mimeType: "application/octet-stream", buffer: januaryStatement() }],
      );
      await ui.waitFor(inside(importing, css("*", { text: "2 statement lines found in jan.xlsx" })));
      await ui.waitFor(inside(importing, css("*", { text: `Period 01/01/${YY} → 31/01/${YY} · Account 1001234567` })));
      expect(await ui.count(inside(importing, css("tbody tr")))).toBe(2);

      await ui.click(inside(importing, button("Import 2 lines")));
      await ui.waitFor(toast("Imported 2 new lines"));
      await ui.waitFor(importing, "gone");
      expect(env.run.server.store.data.statements.map((line) => [line.valueDate, line.debit, line.credit])).toEqual([
        [day("01-02"), null, 1500],
        [day("01-09"), 980.5, null],
      ]);
      expect(env.run.server.store.data.statementImports).toMatchObject([{ sourceFile: "jan.xlsx", rowCount: 2 }]);
    });
  });
}
