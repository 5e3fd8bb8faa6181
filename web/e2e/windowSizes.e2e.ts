// The shell at the window's sizes, in Chromium against the stand-in server:
// the navigation bar keeps every control whole in an 800 by 600 window at the
// larger densities, the sign-in PIN field shows its hint whole, and a toast
// leaves an open dialog's own controls free.

import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { setUpPaymentsPage } from "./paymentsPage.ts";
import { toast } from "./toasts.ts";

const { env, openPayments } = setUpPaymentsPage();

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const overlap = (a: Rect, b: Rect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/** Whether the control is drawn whole inside the window and takes the pointer at its centre. */
async function shownWhole(page: Page, control: Locator): Promise<string | null> {
  const name = (await control.getAttribute("aria-label")) ?? (await control.innerText()).trim();
  const box = await control.boundingBox();
  if (!box) return `${name}: not drawn`;
  const width = await page.evaluate(() => window.innerWidth);
  if (box.x < 0 || box.x + box.width > width + 0.5) return `${name}: from ${box.x} to ${box.x + box.width} of ${width}`;
  const topmost = await control.evaluate((element, point) => element.contains(document.elementFromPoint(point.x, point.y)), {
    x: box.x + box.width / 2,
    y: box.y + box.height / 2,
  });
  return topmost ? null : `${name}: covered`;
}

describe("the navigation bar", () => {
  it.each([
    [800, 600, "comfortable"],
    [800, 600, "normal"],
    [1280, 800, "comfortable"],
  ])("keeps every control whole in a %ix%i window (%s density)", async (width, height, density) => {
    const { page } = await openPayments();
    await page.setViewportSize({ width, height });
    await page.evaluate((value) => localStorage.setItem("viewDensity", value), density);
    await page.reload({ waitUntil: "domcontentloaded" });
    const bar = page.locator("[data-slot=navbar] header");
    await bar.getByRole("button", { name: "Keyboard Shortcuts" }).waitFor();
    await bar.getByTestId("navbar-user").waitFor();

    const controls = await bar.locator("a, button").all();
    expect(controls.length).toBeGreaterThanOrEqual(7);
    const cut: string[] = [];
    for (const control of controls) {
      const problem = await shownWhole(page, control);
      if (problem) cut.push(problem);
    }
    expect(cut).toEqual([]);
    expect(await bar.evaluate((element) => element.scrollWidth - element.clientWidth)).toBeLessThanOrEqual(0);
  });
});

describe("the sidebar", () => {
  it("ends its list above the connection badge in an 800x600 window at the Comfortable density", async () => {
    const { page } = await openPayments();
    // The page's part of an 800x600 window, below the window's menu bar.
    await page.setViewportSize({ width: 800, height: 575 });
    await page.evaluate(() => localStorage.setItem("viewDensity", "comfortable"));
    await page.reload({ waitUntil: "domcontentloaded" });
    const list = page.getByTestId("sidebar").locator("nav");
    await list.getByRole("link", { name: "Settings" }).waitFor();
    const badge = page.getByTestId("server-connection-indicator");
    await badge.getByText("Connected").waitFor();
    const listBox = (await list.boundingBox())!;
    const badgeBox = (await badge.boundingBox())!;
    expect(overlap(listBox, badgeBox)).toBe(false);
  });
});

describe("the sign-in PIN field", () => {
  it.each([
    [800, 600],
    [1280, 800],
  ])("shows its hint whole from the caret's place in a %ix%i window, and typed digits in the middle", async (width, height) => {
    const app = await env.e2e.newApp();
    try {
      app.native.connectTo(env.e2e.server.wsUrl);
      await app.page.setViewportSize({ width, height });
      await app.open("/login");
      const field = app.page.getByLabel("4-Digit PIN");
      await field.waitFor();
      const measure = () =>
        field.evaluate((input: HTMLInputElement) => {
          const style = getComputedStyle(input);
          const probe = document.createElement("span");
          probe.textContent = input.placeholder;
          probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre";
          probe.style.font = style.font;
          probe.style.letterSpacing = style.letterSpacing;
          document.body.appendChild(probe);
          const text = probe.getBoundingClientRect().width;
          probe.remove();
          const room = input.getBoundingClientRect().width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
          return { text, room, align: style.textAlign };
        });
      const empty = await measure();
      expect(empty.text).toBeLessThanOrEqual(empty.room);
      expect(["left", "start"]).toContain(empty.align);

      await field.pressSequentially("12");
      expect((await measure()).align).toBe("center");
    } finally {
      await app.close();
    }
  });
});

describe("a toast over a dialog", () => {
  it.each([
    [800, 600],
    [1280, 800],
  ])("leaves the reminder dialog's close button and fields free in a %ix%i window", async (width, height) => {
    const { page } = await openPayments();
    await page.setViewportSize({ width, height });
    await page.getByRole("link", { name: "Reminders" }).click();
    await page.getByRole("button", { name: "New Reminder" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("heading", { name: "New Reminder Rule" }).waitFor();

    // Nothing typed: the dialog refuses with an error toast.
    await dialog.getByRole("button", { name: "Create Reminder" }).click();
    const refusal = toast(page, "Name is required");
    await refusal.waitFor();

    // Every toast shown (the welcome may still be there) stays off every control of the dialog. Measured in the page
    // at one go while the refusal shows: a busy machine can spend the toast's four seconds on a round trip per box.
    await expect
      .poll(() =>
        dialog.evaluate((element) => {
          const shown = [...document.querySelectorAll('[data-sonner-toast]:not([data-visible="false"])')];
          const refusalShown = shown.some(
            (toast) => toast.getAttribute("data-removed") !== "true" && toast.textContent?.includes("Name is required"),
          );
          if (!refusalShown) return ["the refusal is gone"];
          // The hidden native inputs a select or checkbox keeps for the form are neither seen nor reached.
          const controls = [
            ...element.querySelectorAll("button, input, select, textarea, [role=combobox], [role=checkbox]"),
          ].filter((control) => !control.closest('[aria-hidden="true"]'));
          // What of a control shows: a field scrolled out of the dialog's field box is not under a toast.
          const seenPart = (control: Element) => {
            let { left, top, right, bottom } = control.getBoundingClientRect();
            for (let box = control.parentElement; box && box !== document.body; box = box.parentElement) {
              if (getComputedStyle(box).overflow === "visible") continue;
              const clip = box.getBoundingClientRect();
              left = Math.max(left, clip.left);
              top = Math.max(top, clip.top);
              right = Math.min(right, clip.right);
              bottom = Math.min(bottom, clip.bottom);
            }
            return { x: left, y: top, width: right - left, height: bottom - top };
          };
          const covered: string[] = [];
          for (const toast of shown) {
            // A toast still sliding in is not where it will stand.
            if (toast.getAttribute("data-mounted") !== "true") return ["a toast still being drawn"];
            const message = toast.getBoundingClientRect();
            for (const control of controls) {
              const box = seenPart(control);
              const meets =
                box.width > 0 &&
                box.height > 0 &&
                message.x < box.x + box.width &&
                box.x < message.x + message.width &&
                message.y < box.y + box.height &&
                box.y < message.y + message.height;
              if (meets) covered.push(control.getAttribute("aria-label") || (control as HTMLElement).innerText || "control");
            }
          }
          return covered;
        }),
      )
      .toEqual([]);

    // The close button takes the pointer while the toast shows, and closes the dialog.
    const close = dialog.getByRole("button", { name: "Close" });
    expect(await shownWhole(page, close)).toBeNull();
    await close.click();
    await dialog.waitFor({ state: "detached" });
  });
});
