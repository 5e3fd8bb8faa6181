"use client";

import { CopyNarrationButton } from "../editing/CopyNarrationButton";

/** A narration on one line, the whole text as its tooltip, with a copy button on hover. */
export function NarrationCell({ text }: { text: string }) {
  if (text === "") return null;
  return (
    <div className="group/narration flex min-w-0 items-center gap-1">
      <span className="min-w-0 flex-1 truncate font-mono text-xs" title={text}>
        {text}
      </span>
      <CopyNarrationButton
        text={text}
        className="size-6 opacity-0 group-hover/narration:opacity-100 focus-visible:opacity-100"
      />
    </div>
  );
}
