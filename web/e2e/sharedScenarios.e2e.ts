// The scenarios the WebKitGTK lane also runs (e2e/webkit/), here in
// Chromium: the bank payments page, documents and the statement import.

import { describe } from "vitest";
import { chromiumLane } from "./lanes/chromium.ts";
import { documentsScenarios } from "./scenarios/documents.ts";
import { recordsScenarios } from "./scenarios/records.ts";
import { statementScenarios } from "./scenarios/statements.ts";

describe("records", () => recordsScenarios(chromiumLane));
describe("documents", () => documentsScenarios(chromiumLane));
describe("statements", () => statementScenarios(chromiumLane));
