import "@/tests/domStubs";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";

/** A question that opens closed over an owner which records what it was told, in order. */
function renderQuestion(props: Partial<ConfirmDialogProps> = {}) {
  const told: string[] = [];
  function Owner() {
    const [open, setOpen] = useState(true);
    return (
      <>
        <button type="button">outside</button>
        <ConfirmDialog
          title="Remove this page?"
          confirmLabel="Remove"
          {...props}
          open={open}
          onOpenChange={(next) => {
            told.push(`open ${next}`);
            setOpen(next);
          }}
          onConfirm={() => told.push("confirm")}
          onCancel={() => told.push("cancel")}
        />
      </>
    );
  }
  render(<Owner />);
  return { told, dialog: screen.getByRole("alertdialog") };
}

describe("ConfirmDialog", () => {
  it("opens with the focus on Cancel, so that Enter or Space there confirms nothing", async () => {
    const { told } = renderQuestion();
    const cancel = screen.getByRole("button", { name: "Cancel" });
    await waitFor(() => expect(cancel).toHaveFocus());
    fireEvent.click(cancel);
    expect(told).toEqual(["cancel", "open false"]);
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
  });

  it.each([
    // props, what the owner is told on the action
    [{}, ["confirm", "open false"]],
    [{ staysOpenOnConfirm: true }, ["confirm"]],
  ])("runs the action before it closes, or stays open for its owner (%j)", (props, expected) => {
    const { told } = renderQuestion(props);
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(told).toEqual(expected);
    expect(screen.queryByRole("alertdialog") !== null).toBe(expected.length === 1);
  });

  it.each([
    [true, ["open false"]],
    [false, []],
  ])("Escape closes it unless only an answer may (closesOnEscape %s)", (closesOnEscape, expected) => {
    const { told, dialog } = renderQuestion({ closesOnEscape });
    fireEvent.keyDown(dialog, { key: "Escape" });
    expect(told).toEqual(expected);
  });

  it("disables both answers while busy and shows the busy text on the action", () => {
    renderQuestion({ busy: true, busyLabel: "Reverting…", destructive: true });
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    const action = screen.getByRole("button", { name: "Reverting…" });
    expect(action).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Remove" })).toBeNull();
  });

  it("keeps the action's own text while busy when it has no busy text", () => {
    renderQuestion({ busy: true });
    expect(screen.getByRole("button", { name: "Remove" })).toBeDisabled();
  });

  it("is named by its title and described by its description; its body sits above the answers", () => {
    renderQuestion({ description: "Nothing on the record changes.", cancelLabel: "Keep", children: <p>body text</p> });
    const dialog = screen.getByRole("alertdialog");
    expect(dialog).toHaveAccessibleName("Remove this page?");
    expect(dialog).toHaveAccessibleDescription("Nothing on the record changes.");
    const body = screen.getByText("body text");
    const keep = screen.getByRole("button", { name: "Keep" });
    expect(body.compareDocumentPosition(keep) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });
});
