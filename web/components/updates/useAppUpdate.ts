"use client";

import { useContext } from "react";
import { UpdateContext } from "./UpdateProvider";
import type { AppUpdate } from "./updateState";

/** The update state and its operations; only inside an `UpdateProvider`. */
export function useAppUpdate(): AppUpdate {
  const update = useContext(UpdateContext);
  if (!update) throw new Error("useAppUpdate must be used within UpdateProvider");
  return update;
}
