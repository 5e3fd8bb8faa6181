// The hint the component kit draws for a control while the pointer rests
// on it: the pointer comes over the control from elsewhere (also over a
// disabled one, which leaves the pointer to the hint's wrapper), the hint
// is read, and the pointer leaves until the hint has gone. The hint read is
// the control's own, the one its wrapper names while open: another may be
// showing, such as one opened by the focus a closed dialog gave back.

import type { Locator } from "playwright-core";

const OPEN_TRIGGER = '[data-state="delayed-open"][aria-describedby], [data-state="instant-open"][aria-describedby]';

export async function hintOf(control: Locator): Promise<string> {
  const page = control.page();
  // The pointer comes from elsewhere: a hint closed by its control's click shows again only once the pointer left it.
  await page.mouse.move(0, 0);
  await control.hover({ force: true });
  const element = await control.elementHandle();
  const shown = await page.waitForFunction(
    ({ element, trigger }) => {
      const id = element?.closest(trigger)?.getAttribute("aria-describedby");
      return (id && document.getElementById(id)?.textContent) || null;
    },
    { element, trigger: OPEN_TRIGGER },
    { polling: 50 },
  );
  const text = (await shown.jsonValue()) as string;
  // In steps: the hint stays while the pointer may be on its way to it, until a move shows it is not.
  await page.mouse.move(0, 0, { steps: 4 });
  await page.waitForFunction(
    ({ element, trigger }) => element?.closest(trigger) === null,
    { element, trigger: OPEN_TRIGGER },
    { polling: 50 },
  );
  return text;
}
