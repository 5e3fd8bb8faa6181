import "@/tests/domStubs";
import { render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

vi.mock("@/components/documents/thumbnails", () => ({
  FileThumbnail: ({ file }: { file: { path: string } }) => <button type="button">{file.path}</button>,
}));

import { EntryPreviewDialog, type EntryPreviewDialogProps } from "./EntryPreviewDialog";

function show(props: Partial<EntryPreviewDialogProps>) {
  render(<EntryPreviewDialog open onOpenChange={() => undefined} {...props} />);
  return screen.getByRole("dialog");
}

/** The dialog's texts of the given kinds, in document order. */
function headingsOf(dialog: HTMLElement): string[] {
  return Array.from(dialog.querySelectorAll("h2, h3, p")).map((element) => element.textContent ?? "");
}

describe("EntryPreviewDialog", () => {
  it("shows the summary, the children, the statement line, the record and its documents in that order", () => {
    const dialog = show({
      record: { id: "p1", pvNo: "PV-7", amount: 10, documents: ["old/scan.pdf", { path: "b.png", type: "INVOICE" }] },
      statement: { id: "s1", valueDate: "2025-03-07", debit: 10, txnType: "Debit" },
      meta: [{ label: "Match", value: <strong>exact</strong> }],
      entityType: "BANK_PAYMENT",
      entityId: "p1",
      children: <p>Between</p>,
    });
    expect(headingsOf(dialog)).toEqual([
      "PV-7",
      "Entry preview",
      "Between",
      "Bank statement line",
      "Payment entry",
      "Documents (2)",
    ]);
    expect(within(dialog).getByText("exact").tagName).toBe("STRONG");
    const statement = dialog.querySelector('dl[aria-label="Bank statement line"]');
    expect(statement?.textContent).toContain("Value Date07/03/25");
    const entry = dialog.querySelector('dl[aria-label="Payment entry"]');
    expect(entry?.textContent).toContain("PV NoPV-7");
    expect(within(dialog).getAllByRole("button", { name: /scan\.pdf|b\.png/ })).toHaveLength(2);
  });

  it.each<[string, Partial<EntryPreviewDialogProps>, string[], string[]]>([
    [
      "no record, not loading",
      {},
      ["Entry", "Entry preview", "No record data available."],
      ["Loading entry…", "Bank statement line"],
    ],
    ["no record while loading", { loading: true }, ["Loading entry…"], ["No record data available."]],
    [
      "a record without documents and a given title and description",
      { record: { depNo: "D-1" }, entityType: "BANK_DEPOSIT", title: "Chosen", description: "About it" },
      ["Chosen", "About it", "Deposit entry", "Documents (0)", "No documents attached."],
      ["D-1"],
    ],
    [
      "a statement line whose fields are all hidden or empty",
      { statement: { id: "s1", description: "" }, record: { slNo: 3 } },
      ["Entry", "Documents (0)"],
      ["Bank statement line"],
    ],
  ])("%s", (_name, props, present, absent) => {
    const dialog = show(props);
    const texts = headingsOf(dialog);
    for (const text of present) expect(texts).toContain(text);
    for (const text of absent) expect(texts).not.toContain(text);
  });
});
