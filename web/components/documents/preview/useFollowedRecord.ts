"use client";

// The preview of a record's documents keeps to what the record holds: the
// items taken off it elsewhere leave the preview, and the preview closes when
// nothing of it is left or the record is deleted.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { DATA_CHANGED, onWindowEvent } from "@/lib/events";
import { itemsOnRecord, previewedRecordChange } from "./followRecord";
import type { PreviewItem } from "./previewItems";

export interface FollowedRecordOptions {
  files: readonly PreviewItem[];
  entityType?: string;
  entityId?: string;
  /** The paths on the record that stand for a shown stored path. */
  pathsOf: (storedPath: string) => readonly string[];
  close: () => void;
}

/** The positions of the items still on the record (all of them until the record changes). */
export function useFollowedRecord({ files, entityType, entityId, pathsOf, close }: FollowedRecordOptions): number[] {
  const [held, setHeld] = useState<{ entityId: string; documents: readonly unknown[] } | null>(null);
  const closeRef = useRef(close);
  useLayoutEffect(() => {
    closeRef.current = close;
  });
  useEffect(() => {
    if (!entityType || !entityId) return;
    return onWindowEvent(DATA_CHANGED, (change) => {
      const followed = previewedRecordChange(change, entityType, entityId);
      if (followed === null) return;
      if ("gone" in followed) closeRef.current();
      else setHeld({ entityId, documents: followed.documents });
    });
  }, [entityType, entityId]);

  const documents = held !== null && held.entityId === entityId ? held.documents : null;
  const kept = documents === null ? files.map((_, index) => index) : itemsOnRecord(files, documents, pathsOf);
  const emptied = files.length > 0 && kept.length === 0;
  useEffect(() => {
    if (emptied) closeRef.current();
  }, [emptied]);
  return kept;
}
