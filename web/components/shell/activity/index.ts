export { ActivityPanel } from "./ActivityPanel";
export { ActivityFeed } from "./ActivityFeed";
export { ActivityLogEntry } from "./ActivityLogEntry";
export { useUnseenActivityCount, getUnseenActivityCount } from "./unseenActivity";
export * from "./activityRules";
