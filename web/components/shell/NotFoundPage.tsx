import { ArrowLeft } from "lucide-react";
import Link from "next/link";
import { Button } from "@/components/ui/button";
import { MainShell } from "./MainShell";

/**
 * A route that does not exist: shown inside the signed-in frame, so the
 * navigation bar and the sidebar stay, with a way back home.
 */
export function NotFoundPage() {
  return (
    <MainShell>
      <div className="flex flex-col items-center justify-center gap-4 p-12 text-center" data-testid="not-found">
        <h1 className="text-2xl font-semibold">404</h1>
        <p className="text-sm text-muted-foreground">This page could not be found.</p>
        <Button asChild>
          <Link href="/">
            <ArrowLeft />
            Back to Home
          </Link>
        </Button>
      </div>
    </MainShell>
  );
}
