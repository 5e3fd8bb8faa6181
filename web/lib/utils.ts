// The class-name helper of the UI kit's components.

import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/** One class text from texts, lists and condition maps; later utility classes win conflicts. */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
