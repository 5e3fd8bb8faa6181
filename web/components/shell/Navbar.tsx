"use client";

import { ArrowLeft, Keyboard, LogOut, User as UserIcon } from "lucide-react";
import Link from "next/link";
import { usePathname, useRouter } from "next/navigation";
import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { formatError, logout } from "@/lib/api";
import { APP_VERSION } from "@/lib/appVersion";
import { requestLeave } from "@/lib/leaveGuard";
import { useCurrentUser } from "@/lib/queries";
import { endSession } from "@/lib/session";
import { clearShortcutStore, openShortcutsHelp, useShortcutBindings } from "@/lib/shortcutStore";
import { titleWithBinding } from "@/lib/shortcuts";
import { GlobalUndoRedo } from "./GlobalUndoRedo";
import { NAVBAR_HEIGHT } from "./layoutMetrics";
import { ThemeToggle } from "./ThemeToggle";
import { YearSelector } from "./YearSelector";
import { isPhoneUploadPath } from "@/lib/sessionGate";

/** Text with a tooltip, the way every icon button of the bar is explained. */
function WithTooltip({ text, children }: { text: string; children: ReactNode }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent>{text}</TooltipContent>
    </Tooltip>
  );
}

export interface NavbarProps {
  /** The notifications inbox. */
  notifications?: ReactNode;
  /** The activity panel and its button. */
  activity?: ReactNode;
}

/**
 * The bar on top of every page of the main group: the way home, the brand,
 * the signed-in user with sign-out, the working year, the notifications and
 * activity places, the shortcut help and the theme menu. It also owns the
 * global undo and redo keys.
 */
export function Navbar({ notifications, activity }: NavbarProps) {
  const pathname = usePathname() ?? "/";
  const router = useRouter();
  const cachedUser = useCurrentUser();
  // Signed out: the bar forgets the user while the page is left.
  const [signedOut, setSignedOut] = useState(false);
  const user = signedOut ? null : cachedUser;
  const bindings = useShortcutBindings();

  if (isPhoneUploadPath(pathname)) return null;

  const signOut = async () => {
    try {
      await logout();
      clearShortcutStore();
      endSession();
      setSignedOut(true);
      toast.success("Logged out successfully");
      router.push("/login");
    } catch (failure) {
      toast.error(formatError(failure));
    }
  };

  // Unsaved work on the page is saved or asked about before the session ends.
  const askThenSignOut = () => requestLeave(() => void signOut());

  return (
    <TooltipProvider>
      {/* In a narrow bar (a small window, or a larger density) the texts beside
          the icons give way first, so every button on the right stays whole. */}
      <header className="@container flex items-center gap-3 border-b bg-background px-4" style={{ height: NAVBAR_HEIGHT }}>
        <GlobalUndoRedo />
        <div className="flex min-w-0 items-center gap-3">
          {pathname !== "/" && (
            <Button variant="ghost" size="sm" asChild>
              <Link href="/" aria-label="Back to Home">
                <ArrowLeft />
                <span className="@max-3xl:hidden">Back to Home</span>
              </Link>
            </Button>
          )}
          <WithTooltip text={`VELK v${APP_VERSION}`}>
            <Link href="/dashboard" className="flex min-w-0 items-baseline gap-1">
              <span className="text-lg font-bold">VELK</span>
              <span className="truncate text-xs text-muted-foreground">v{APP_VERSION}</span>
            </Link>
          </WithTooltip>
        </div>
        <div className="ml-auto flex shrink-0 items-center gap-3 @max-3xl:gap-2">
          {user && (
            <div className="flex items-center gap-2 text-sm" data-testid="navbar-user">
              <UserIcon className="size-4" />
              <span className="max-w-[12rem] truncate font-medium @max-3xl:max-w-[7rem]" title={user.name}>
                {user.name}
              </span>
              <span className="text-muted-foreground @max-3xl:hidden">({user.role})</span>
              <WithTooltip text="Log out">
                <Button variant="ghost" size="icon" className="size-8" aria-label="Log out" onClick={askThenSignOut}>
                  <LogOut />
                </Button>
              </WithTooltip>
            </div>
          )}
          <YearSelector />
          <div data-slot="notifications-inbox" className="contents">
            {notifications}
          </div>
          <div data-slot="activity-panel" className="contents">
            {activity}
          </div>
          <WithTooltip text={titleWithBinding("Keyboard Shortcuts", bindings["help.open"])}>
            <Button variant="ghost" size="icon" aria-label="Keyboard Shortcuts" onClick={openShortcutsHelp}>
              <Keyboard />
            </Button>
          </WithTooltip>
          <ThemeToggle />
        </div>
      </header>
    </TooltipProvider>
  );
}
