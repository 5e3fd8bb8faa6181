"use client";

import { CriticalError, type RouteFailure } from "@/components/shell/errorPages";
import "./globals.css";

export default function GlobalError({ error, reset }: { error: RouteFailure; reset: () => void }) {
  return (
    <html lang="en">
      <body>
        <CriticalError error={error} reset={reset} />
      </body>
    </html>
  );
}
