import { APP_VERSION } from "@/lib/appVersion";

export function AppVersionFooter() {
  return (
    <div className="pointer-events-none fixed inset-x-0 bottom-3 select-none text-center text-xs text-muted-foreground">
      VELK v{APP_VERSION}
    </div>
  );
}
