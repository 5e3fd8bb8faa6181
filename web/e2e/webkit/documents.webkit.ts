// The documents scenarios shared with Chromium, in WebKitGTK.
import { documentsScenarios } from "../scenarios/documents.ts";
import { webkitLane } from "./lane.ts";

documentsScenarios(webkitLane);
