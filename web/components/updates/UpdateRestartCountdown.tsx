"use client";

import { Loader2Icon } from "lucide-react";
import { useRef } from "react";
import { Button } from "@/components/ui/button";
import { formatRemaining } from "@/lib/updates/countdown";
import { useAppUpdate } from "./useAppUpdate";
import { useIdleCountdown } from "./useIdleCountdown";

/**
 * The restart of a silently downloaded update once the user has been idle: a
 * card at the bottom left counting down a minute, then installing. `now` (a
 * stable function) is the clock; tests pass their own.
 */
export function UpdateRestartCountdown({ now = Date.now }: { now?: () => number }) {
  const { status, installerPath, silentUpdate, installReadySilently } = useAppUpdate();
  const eligible = status === "ready" && installerPath !== null && silentUpdate;
  const card = useRef<HTMLDivElement>(null);
  const { view, error, restarting, restartNow, postpone } = useIdleCountdown(eligible, installReadySilently, now, card);
  if (!view) return null;
  const remaining = formatRemaining(view.remainingSeconds);

  return (
    <div
      ref={card}
      role="timer"
      aria-label={`VELK update ready. Restarting in ${remaining} without interaction.`}
      data-testid="update-restart-countdown"
      data-toast-free
      className="fixed bottom-10 left-2 z-50 flex w-[25rem] max-w-[92vw] flex-col gap-3 rounded-xl border bg-card p-4 text-card-foreground shadow-lg"
    >
      <div className="flex items-center gap-3">
        <span className="relative flex size-3 shrink-0" aria-hidden="true">
          <span className="absolute inline-flex size-full animate-ping rounded-full bg-emerald-500 opacity-75" />
          <span className="relative inline-flex size-3 rounded-full bg-emerald-600" />
        </span>
        <div className="min-w-0">
          <p className="text-sm font-semibold">Update ready</p>
          <p className="text-sm">
            Restarting in <span className="font-mono tabular-nums">{remaining}</span>
          </p>
        </div>
      </div>
      <p className="text-xs text-muted-foreground">Interact anywhere to cancel; idle for 15 minutes to try again.</p>
      {error ? <p className="text-xs text-destructive">{error}</p> : null}
      <div className="flex justify-end gap-2">
        <Button variant="outline" size="sm" onClick={postpone} disabled={restarting}>
          Postpone 10m
        </Button>
        <Button size="sm" onClick={restartNow} disabled={restarting}>
          {restarting ? <Loader2Icon className="animate-spin" /> : null}
          {restarting ? "Restarting…" : "Restart now"}
        </Button>
      </div>
    </div>
  );
}
