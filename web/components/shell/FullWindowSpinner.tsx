import { Loader2 } from "lucide-react";
import type { ReactNode } from "react";

/** A spinner filling the window, with an optional text below it. */
export function FullWindowSpinner({ children }: { children?: ReactNode }) {
  return (
    <div className="flex min-h-app-screen flex-col items-center justify-center gap-3 text-muted-foreground" role="status">
      <Loader2 className="size-8 animate-spin" aria-hidden />
      {children}
    </div>
  );
}
