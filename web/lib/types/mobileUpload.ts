// Pages photographed on a phone for a record.

import type { IsoDateTime } from "./wire";

export interface MobileUploadSession {
  id: string;
  status?: "PENDING" | "UPLOADED" | "COMPLETED" | "CANCELLED" | string;
  subType?: string;
  expiresAt?: IsoDateTime;
}

/** One uploaded page, in page order. */
export interface MobileUploadFile {
  id: string;
  filePath: string;
}
