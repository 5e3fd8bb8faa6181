// The bank payments page as a bookkeeper works it, in any browser lane:
// a payment typed from the keyboard (dates and amounts the form refuses,
// then put right), the row menu's delete question, a flag cell, a date
// picked from the calendar, the global shortcuts and the question asked on
// leaving a half-filled row, an open row form following another user's
// save, a row saved when its field is left for the page; and the bank
// receipts' add row opened on a small window's table scrolled to its right
// end, its Cancel clicked at the table's right edge while the table can
// scroll down.

import { beforeEach, describe, expect, it } from "vitest";
import { button, css, dialog, inside, menuItem, toast, waitUntil, type Lane } from "../lanes/ui.ts";
import { YEAR, YY, addRow, cell, day, editRow, field, fieldMessage, inCell, row, setUpLane } from "./setup.ts";

const NEED_ATTENTION = "Some fields need attention";
/** More bank receipts than one page of the table holds in a window of 800x600. */
const RECEIPTS_OVER_A_PAGE = 12;
/** The fields of a receipt's row form from the cheque number to the remarks, each one Tab on. */
const TABS_TO_REMARKS = 12;

/**
 * Where the focused field stands in the part of its table the user sees: inside the scroll area's edges, below the
 * sticky header and left of the pinned row-menu column; the edges it crosses. Self-contained: run in the page.
 */
function focusedFieldPlace() {
  const focused = document.activeElement as HTMLInputElement;
  const scroller = focused.closest("[data-table-scroll]") as HTMLElement;
  const frame = scroller.getBoundingClientRect();
  const pinned = focused.closest("tr")?.querySelector('[data-column-id="actions"]');
  const seen = {
    left: frame.left + scroller.clientLeft,
    right: pinned ? pinned.getBoundingClientRect().left : frame.left + scroller.clientLeft + scroller.clientWidth,
    top: scroller.querySelector("thead")!.getBoundingClientRect().bottom,
    bottom: frame.top + scroller.clientTop + scroller.clientHeight,
  };
  const box = focused.getBoundingClientRect();
  const hidden = [
    box.left < seen.left - 0.5 && "left",
    box.right > seen.right + 0.5 && "right",
    box.top < seen.top - 0.5 && "top",
    box.bottom > seen.bottom + 0.5 && "bottom",
  ].filter(Boolean);
  return { field: focused.closest("td")?.getAttribute("data-column-id"), value: focused.value, hidden };
}

export function recordsScenarios(lane: Lane): void {
  const { env, signedIn } = setUpLane(lane);
  const stored = () => (env.run.server.store.data.records.BANK_PAYMENT ?? []) as Record<string, unknown>[];
  const seed = async (request: Record<string, unknown>) =>
    (await env.seeder.call("create_bank_payment", { request: { year: YEAR, ...request } })) as Record<string, unknown>;
  const openPayments = () => signedIn("/bank-payments", button("Add Record"));

  beforeEach(() => {
    env.run.server.hooks.clearReplyRules();
    env.run.server.store.data.records.BANK_PAYMENT = [];
  });

  describe("a payment typed from the keyboard", () => {
    it("refuses a date the calendar lacks and an amount that is not a number, then saves what was put right", async () => {
      const ui = await openPayments();
      await ui.click(button("Add Record"));
      await ui.click(field(addRow, "pvNo"));
      await ui.type("41");
      await ui.click(field(addRow, "pvDate"));
      await ui.type("310226");
      await ui.press("Enter");
      await ui.waitFor(toast(NEED_ATTENTION));
      await ui.waitFor(fieldMessage("Invalid date"));
      expect(await ui.value(field(addRow, "pvDate"))).toBe("31/02/26");
      expect(await ui.attribute(field(addRow, "pvDate"), "aria-invalid")).toBe("true");

      await ui.click(field(addRow, "pvDate"));
      await ui.press("Control+a");
      await ui.type(`0203${YY}`);
      await ui.click(field(addRow, "amount"));
      await ui.press("Control+a");
      await ui.type("12e");
      await ui.press("Enter");
      await ui.waitFor(fieldMessage("Amount must be a number"));
      expect(await ui.value(field(addRow, "amount"))).toBe("12e");
      expect(stored()).toEqual([]);

      await ui.press("Control+a");
      await ui.type("1234.5");
      await ui.press("Enter");
      await ui.waitFor(toast("Created"));
      await ui.waitFor(addRow, "gone");
      expect(stored()).toEqual([expect.objectContaining({ pvNo: "41", pvDate: day("03-02"), amount: 1234.5 })]);
      const amountShown = cell(row(stored()[0].id), "amount");
      await waitUntil("the new row's amount", async () =>
        /^\s*1,?234\.50?\s*$/.test(await ui.text(amountShown)) ? true : undefined,
      );
    });
  });

  describe("the row menu", () => {
    it("asks before deleting: the first Delete turns into the question, the second deletes", async () => {
      const kept = await seed({ pvNo: "10", amount: 1 });
      const gone = await seed({ pvNo: "11", amount: 2 });
      const ui = await openPayments();
      await ui.click(inCell(row(gone.id), "actions", button("Row actions")));
      await ui.click(menuItem("Delete"));
      await ui.waitFor(menuItem("Confirm Delete?"));
      expect(stored()).toHaveLength(2);
      await ui.click(menuItem("Confirm Delete?"));
      await ui.waitFor(toast("Bank payment deleted successfully"));
      await ui.waitFor(row(gone.id), "gone");
      expect(stored().map((payment) => payment.id)).toEqual([kept.id]);
    });
  });

  describe("a flag cell", () => {
    it("sets the flag on the server with one click and shows it set", async () => {
      const payment = await seed({ pvNo: "12", amount: 3 });
      const ui = await openPayments();
      const box = inCell(row(payment.id), "pdcEntry", css('input[type="checkbox"]'));
      const ticked = inCell(row(payment.id), "pdcEntry", css('input[type="checkbox"]:checked'));
      await ui.waitFor(box);
      expect(await ui.count(ticked)).toBe(0);
      await ui.click(box);
      await waitUntil("the flag stored", async () => (stored()[0].pdcEntry === "Yes" ? true : undefined));
      expect(await ui.count(ticked)).toBe(1);
    });
  });

  describe("the date picker, and a row form open while another user saves", () => {
    it("puts the day clicked in the calendar into the field, and Enter saves it; the open form shows another user's amount, keeping what is typed; a field left for the page is saved", async () => {
      const payment = await seed({ pvNo: "14", pvDate: `${YEAR}-03-10`, amount: 2500 });
      const ui = await openPayments();
      await ui.click(cell(row(payment.id), "pvDate"));
      await ui.waitFor(field(editRow, "pvDate"));
      expect(await ui.value(field(editRow, "pvDate"))).toBe(`10/03/${YY}`);
      await ui.hover(cell(editRow, "pvDate"));
      await ui.click(inCell(editRow, "pvDate", button("Open calendar")));
      await ui.waitFor(css('[role="grid"]'));
      await ui.click(css('[role="grid"] button', { nameHas: `March 14th, ${YEAR}` }));
      await ui.waitFor(css('[role="grid"]'), "gone");
      expect(await ui.value(field(editRow, "pvDate"))).toBe(`14/03/${YY}`);
      await ui.press("Enter");
      await ui.waitFor(toast("Saved"));
      expect(stored()[0].pvDate).toBe(day("03-14"));
      await ui.waitFor(editRow, "gone");

      // Typing in REF when another user, on a connection of their own, sets the amount.
      await ui.click(cell(row(payment.id), "ref"));
      await waitUntil("the focus in REF", async () => ((await ui.isFocused(field(editRow, "ref"))) ? true : undefined));
      await ui.type("INV-9");
      await env.seeder.call("update_bank_payment", { id: payment.id, request: { amount: 777.25 } });
      await waitUntil("the amount the other user saved in the open form", async () =>
        (await ui.value(field(editRow, "amount"))) === "777.25" ? true : undefined,
      );
      expect(await ui.value(field(editRow, "ref"))).toBe("INV-9");
      expect(await ui.isFocused(field(editRow, "ref"))).toBe(true);
      await ui.press("Enter");
      await ui.waitFor(editRow, "gone");
      expect(stored()[0]).toMatchObject({ amount: 777.25, ref: "INV-9", pvDate: day("03-14") });

      // A field left for the page outside the row: the row saves what was typed and closes.
      await ui.click(cell(row(payment.id), "ref"));
      await waitUntil("the focus in REF", async () => ((await ui.isFocused(field(editRow, "ref"))) ? true : undefined));
      await ui.press("Control+a");
      await ui.type("INV-10");
      await ui.click(css("h1", { label: "the page's heading" }));
      await ui.waitFor(editRow, "gone");
      expect(stored()[0]).toMatchObject({ amount: 777.25, ref: "INV-10" });
    });
  });

  describe("the global shortcuts", () => {
    it("open the shortcut help, and go to the dashboard from outside a text field but not from inside one", async () => {
      const ui = await openPayments();
      const help = dialog("Keyboard Shortcuts");
      await ui.press("Alt+Slash");
      await ui.waitFor(help);
      await ui.press("Escape");
      await ui.waitFor(help, "gone");

      // Inside the search field the keys are typing.
      const search = css('input[type="search"], input[placeholder^="Search"]', { nth: 0, label: "the search field" });
      await ui.click(search);
      await ui.press("Alt+KeyH");
      expect(await ui.location()).toBe("/bank-payments");

      await ui.evaluate(() => (document.activeElement as HTMLElement | null)?.blur(), null);
      await ui.press("Alt+KeyH");
      await waitUntil("the dashboard", async () => ((await ui.location()) === "/dashboard" ? true : undefined));
      await ui.waitFor(css("h1, h2", { text: "Dashboard" }));
    });
  });

  describe("the add row on a table scrolled to its right end", () => {
    it("brings the field it focuses into the seen part of the table, and its Cancel takes a click beside the scrollbar, at 800x600 on bank receipts", async () => {
      env.run.server.store.data.records.BANK_RECEIPT = [];
      // More receipts than a page holds: with the add row the table scrolls down, so its vertical scrollbar shows.
      for (let index = 0; index < RECEIPTS_OVER_A_PAGE; index++)
        await env.seeder.call("create_bank_receipt", {
          request: {
            year: YEAR,
            paymentType: "CHEQUE",
            chequeNo: String(550 + index).padStart(6, "0"),
            party: "Oasis Stationery",
            amount: 900,
          },
        });
      const ui = await signedIn("/bank-receipts", button("Add Record"));
      await ui.resize(800, 600);
      await ui.waitFor(css("tbody tr[data-row-id]"));
      const chequeColumnShown = await ui.evaluate(() => {
        const scroller = document.querySelector("[data-table-scroll]") as HTMLElement;
        scroller.scrollLeft = scroller.scrollWidth;
        const column = scroller.querySelector('th[data-column-id="chequeNo"]')!.getBoundingClientRect();
        return column.right > scroller.getBoundingClientRect().left;
      }, null);
      expect(chequeColumnShown).toBe(false);

      await ui.click(button("Add Record"));
      await waitUntil("the focus in the new row's cheque number", async () =>
        (await ui.isFocused(field(addRow, "chequeNo"))) ? true : undefined,
      );
      await ui.type("300777");
      expect(await ui.evaluate(focusedFieldPlace, null)).toEqual({ field: "chequeNo", value: "300777", hidden: [] });

      // Along the row and back with the keyboard, each field it reaches shows whole.
      await ui.press(...Array<string>(TABS_TO_REMARKS).fill("Tab"));
      expect(await ui.evaluate(focusedFieldPlace, null)).toMatchObject({ field: "remarks", hidden: [] });
      for (let step = 0; step < TABS_TO_REMARKS; step++) {
        await ui.press("Shift+Tab");
        expect(await ui.evaluate(focusedFieldPlace, null)).toMatchObject({ hidden: [] });
      }
      expect(await ui.evaluate(focusedFieldPlace, null)).toMatchObject({ field: "chequeNo", value: "300777" });

      // The pointer comes in from the left over the row to its Cancel, at the table's right edge under the scrollbar.
      const scrollsDown = await ui.evaluate(() => {
        const scroller = document.querySelector("[data-table-scroll]") as HTMLElement;
        return scroller.scrollHeight > scroller.clientHeight;
      }, null);
      expect(scrollsDown).toBe(true);
      await ui.hover(cell(addRow, "chequeNo"));
      await ui.click(inCell(addRow, "actions", button("Cancel")));
      const question = dialog("Unsaved Changes");
      await ui.click(inside(question, button("Discard")));
      await ui.waitFor(addRow, "gone");
    });
  });

  describe("leaving a half-filled new row", () => {
    it("asks first: Stay keeps the typed values, Discard leaves and saves nothing", async () => {
      const ui = await openPayments();
      await ui.click(button("Add Record"));
      await ui.click(field(addRow, "pvNo"));
      await ui.type("41");
      await ui.click(field(addRow, "ref"));
      await ui.type("Half done");
      // A click into the amount's 0 selects it: what is typed replaces it.
      await ui.click(field(addRow, "amount"));
      await ui.type("66");
      const question = dialog("Unsaved Changes");
      const bankEntry = inCell(addRow, "bankEntry", css('[role="checkbox"]'));

      await ui.focus(bankEntry);
      await ui.press("Alt+KeyH");
      await ui.waitFor(question);
      await ui.click(inside(question, button("Stay")));
      await ui.waitFor(question, "gone");
      expect(await ui.location()).toBe("/bank-payments");
      expect(await ui.value(field(addRow, "pvNo"))).toBe("41");
      expect(await ui.value(field(addRow, "ref"))).toBe("Half done");
      expect(await ui.value(field(addRow, "amount"))).toBe("66");

      await ui.focus(bankEntry);
      await ui.press("Alt+KeyH");
      await ui.click(inside(question, button("Discard")));
      await waitUntil("the dashboard", async () => ((await ui.location()) === "/dashboard" ? true : undefined));
      expect(stored()).toEqual([]);
    });
  });
}
