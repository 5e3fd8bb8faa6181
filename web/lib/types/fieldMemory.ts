import type { Maybe } from "./wire";

/** A remembered input value, offered again as a suggestion. */
export interface FieldMemory {
  id: string;
  tableId: string;
  columnId: string;
  value: string;
  useCount: number;
  linkedColumnId?: Maybe<string>;
  linkedValue?: Maybe<string>;
  isActive: boolean;
}
