// Colours and icons of the activity cards.

import { ArrowLeftRight, FilePlus, Pencil, Plus, Redo2, Send, Trash2, Undo2, type LucideIcon } from "lucide-react";
import type { ActionIcon, ActionTone } from "./activityRules";

export const TONE_CLASSES: Readonly<Record<ActionTone, { icon: string; badge: string }>> = {
  green: {
    icon: "bg-green-100 text-green-700 dark:bg-green-900/40 dark:text-green-300",
    badge: "border-green-300 text-green-700",
  },
  blue: { icon: "bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300", badge: "border-blue-300 text-blue-700" },
  teal: { icon: "bg-teal-100 text-teal-700 dark:bg-teal-900/40 dark:text-teal-300", badge: "border-teal-300 text-teal-700" },
  cyan: { icon: "bg-cyan-100 text-cyan-700 dark:bg-cyan-900/40 dark:text-cyan-300", badge: "border-cyan-300 text-cyan-700" },
  red: { icon: "bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300", badge: "border-red-300 text-red-700" },
  orange: {
    icon: "bg-orange-100 text-orange-700 dark:bg-orange-900/40 dark:text-orange-300",
    badge: "border-orange-300 text-orange-700",
  },
  purple: {
    icon: "bg-purple-100 text-purple-700 dark:bg-purple-900/40 dark:text-purple-300",
    badge: "border-purple-300 text-purple-700",
  },
  violet: {
    icon: "bg-violet-100 text-violet-700 dark:bg-violet-900/40 dark:text-violet-300",
    badge: "border-violet-300 text-violet-700",
  },
  sky: { icon: "bg-sky-100 text-sky-700 dark:bg-sky-900/40 dark:text-sky-300", badge: "border-sky-300 text-sky-700" },
  amber: {
    icon: "bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300",
    badge: "border-amber-300 text-amber-700",
  },
  neutral: { icon: "bg-muted text-muted-foreground", badge: "border-border text-muted-foreground" },
};

export const ACTION_ICONS: Readonly<Record<ActionIcon, LucideIcon>> = {
  plus: Plus,
  pencil: Pencil,
  filePlus: FilePlus,
  arrows: ArrowLeftRight,
  bin: Trash2,
  undo: Undo2,
  redo: Redo2,
  send: Send,
};
