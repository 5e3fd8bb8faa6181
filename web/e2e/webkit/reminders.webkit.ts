// The reminders scenarios shared with Chromium, in WebKitGTK.
import { remindersScenarios } from "../scenarios/reminders.ts";
import { webkitLane } from "./lane.ts";

remindersScenarios(webkitLane);
