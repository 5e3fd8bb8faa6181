// What the scenarios shared by the browser lanes start from: the lane's
// stand-in server with one administrator and a signed-in seeding client,
// windows signed in on a page, closed after each test (checking their
// scripts threw nothing), and the records table's parts as targets.

import { afterAll, afterEach, beforeAll, expect } from "vitest";
import { TestClient, type ServerOptions } from "../../../test-server/src/index.ts";
import { button, css, inside, pageSummary, type Lane, type LaneRun, type Target, type Ui } from "../lanes/ui.ts";

export const ADMIN = { name: "Lane Admin", pin: "2718", role: "ADMIN" as const };
export const YEAR = new Date().getFullYear();
export const YY = String(YEAR).slice(2);
export const day = (monthDay: string) => `${YEAR}-${monthDay}T00:00:00.000Z`;

export interface LaneEnv {
  run: LaneRun;
  seeder: TestClient;
}

export function setUpLane(lane: Lane, serverOptions: ServerOptions = {}) {
  const env = {} as LaneEnv;
  const windows: Ui[] = [];

  beforeAll(async () => {
    env.run = await lane.start(serverOptions);
    await env.run.server.hooks.createUser(ADMIN);
    env.seeder = await TestClient.connectAuthed(env.run.server.wsUrl);
    await env.seeder.call("login", { pin: ADMIN.pin });
  });
  afterAll(async () => {
    env.seeder?.close();
    await env.run?.close();
  });
  afterEach(async ({ task }) => {
    if (task.result?.state === "fail")
      for (const [index, ui] of windows.entries())
        console.error(`window ${index + 1} when the test failed:\n${await ui.evaluate(pageSummary, undefined).catch(String)}`);
    for (const ui of windows.splice(0)) {
      const errors = [...ui.errors()];
      await ui.close();
      expect(errors).toEqual([]);
    }
  });

  /** A new window, signed in as the administrator with the PIN typed, showing `route`. */
  async function signedIn(route: string, ready: Target): Promise<Ui> {
    const ui = await env.run.newUi();
    windows.push(ui);
    ui.native.connectTo(env.run.server.wsUrl);
    await ui.open(`/login?returnUrl=${encodeURIComponent(route)}`);
    await ui.click(css("input#pin", { label: "the PIN field" }));
    await ui.type(ADMIN.pin);
    await ui.click(button("Sign In"));
    await ui.waitFor(ready);
    expect(await ui.location()).toBe(route);
    return ui;
  }

  return { env, signedIn };
}

/** A body row of the records table, by its record's id. */
export const row = (id: unknown): Target =>
  css(`tbody tr[data-row-id="${String(id)}"]:not([data-row-form])`, { label: `the row of ${String(id)}` });
export const addRow = css('tr[data-row-form="new"]', { label: "the new row" });
export const editRow = css('tr[data-row-form="edit"]', { label: "the edited row" });
export const cell = (scope: Target, column: string): Target =>
  css(`td[data-column-id="${column}"]`, { within: scope, label: `the ${column} cell of ${scope.label ?? scope.css}` });
/** The field of a row form's cell: its text input or its picker. */
export const field = (form: Target, name: string): Target =>
  css("input, button[role=combobox]", { within: cell(form, name), nth: 0, label: `the ${name} field` });
/** A message pinned to a field. */
export const fieldMessage = (text: string): Target => css('[role="tooltip"]', { text, label: `the message "${text}"` });
export const inCell = (scope: Target, column: string, target: Target): Target => inside(cell(scope, column), target);
