// The reminders page as an administrator works it, in any browser lane: the
// rule editor's trigger time typed from the keyboard.

import { describe, expect, it } from "vitest";
import { button, css, dialog, inside } from "../lanes/ui.ts";
import type { Lane } from "../lanes/ui.ts";
import { setUpLane } from "./setup.ts";

export function remindersScenarios(lane: Lane): void {
  const { signedIn } = setUpLane(lane);
  const editor = dialog("New Reminder Rule");
  const triggerTime = inside(editor, css("input", { name: "Trigger Time", label: "the Trigger Time field" }));

  describe("the rule editor's trigger time", () => {
    it("takes four typed digits as hours then minutes", async () => {
      const ui = await signedIn("/admin/reminders", button("New Reminder"));
      await ui.click(button("New Reminder"));
      await ui.waitFor(editor);
      await ui.click(triggerTime);
      await ui.press("Control+a");
      await ui.type("1930");
      expect(await ui.value(triggerTime)).toBe("19:30");
    });
  });
}
