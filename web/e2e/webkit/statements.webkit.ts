// The statement import scenario shared with Chromium, in WebKitGTK.
import { statementScenarios } from "../scenarios/statements.ts";
import { webkitLane } from "./lane.ts";

statementScenarios(webkitLane);
