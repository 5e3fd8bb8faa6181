// The scenarios the WebKitGTK lane also runs (e2e/webkit/), here in
// Chromium: the bank payments page, documents, the statement import and the
// reminders page.

import { describe } from "vitest";
import { chromiumLane } from "./lanes/chromium.ts";
import { documentsScenarios } from "./scenarios/documents.ts";
import { recordsScenarios } from "./scenarios/records.ts";
import { remindersScenarios } from "./scenarios/reminders.ts";
import { statementScenarios } from "./scenarios/statements.ts";

describe("records", () => recordsScenarios(chromiumLane));
describe("documents", () => documentsScenarios(chromiumLane));
describe("statements", () => statementScenarios(chromiumLane));
describe("reminders", () => remindersScenarios(chromiumLane));
