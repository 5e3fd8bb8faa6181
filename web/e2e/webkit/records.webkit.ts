// The bank payments scenarios shared with Chromium, in WebKitGTK.
import { recordsScenarios } from "../scenarios/records.ts";
import { webkitLane } from "./lane.ts";

recordsScenarios(webkitLane);
