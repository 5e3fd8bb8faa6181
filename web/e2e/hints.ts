// The hint the component kit draws for a control while the pointer rests
// on it: the pointer comes over the control from elsewhere (also over a
// disabled one, which leaves the pointer to the hint's wrapper), the hint
// is read, and the pointer leaves until the hint has gone.

import type { Locator } from "playwright-core";

export async function hintOf(control: Locator): Promise<string> {
  const page = control.page();
  // The pointer comes from elsewhere: a hint closed by its control's click shows again only once the pointer left it.
  await page.mouse.move(0, 0);
  await control.hover({ force: true });
  // The kit's hints float in their own wrappers; the records table's row alert is a tooltip too.
  const hint = page.locator('[data-radix-popper-content-wrapper] [role="tooltip"]');
  const text = (await hint.textContent()) ?? "";
  // In steps: the hint stays while the pointer may be on its way to it, until a move shows it is not.
  await page.mouse.move(0, 0, { steps: 4 });
  await hint.waitFor({ state: "detached" });
  return text;
}
