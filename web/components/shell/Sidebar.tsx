"use client";

import {
  ArrowDownToLine,
  ArrowUpFromLine,
  ChevronLeft,
  ChevronRight,
  Database,
  Landmark,
  type LucideIcon,
  Scale,
  Server,
  Settings,
  BellRing,
  Users,
} from "lucide-react";
import { useIsFetching } from "@tanstack/react-query";
import Link from "next/link";
import { usePathname, useRouter } from "next/navigation";
import { useEffect, useState } from "react";
import { Button } from "@/components/ui/button";
import { Separator } from "@/components/ui/separator";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { whenIdle } from "@/lib/idle";
import { useShortcutBindings } from "@/lib/shortcutStore";
import { titleWithBinding } from "@/lib/shortcuts";
import { CONNECTION_BADGE_ROOM } from "./layoutMetrics";
import { isPhoneUploadPath } from "@/lib/sessionGate";

export interface SidebarEntry {
  group: "Bank" | "Admin";
  title: string;
  route: string;
  shortcut: string;
  icon: LucideIcon;
}

export const SIDEBAR_ENTRIES: readonly SidebarEntry[] = [
  { group: "Bank", title: "Bank Daily Deposits", route: "/bank-daily-deposits", shortcut: "nav.deposits", icon: Landmark },
  { group: "Bank", title: "Bank Payments", route: "/bank-payments", shortcut: "nav.payments", icon: ArrowUpFromLine },
  { group: "Bank", title: "Bank Receipt", route: "/bank-receipts", shortcut: "nav.receipts", icon: ArrowDownToLine },
  { group: "Bank", title: "Bank Reconciliation", route: "/bank-reconciliation", shortcut: "nav.reconciliation", icon: Scale },
  { group: "Admin", title: "Master Data", route: "/admin/master-data", shortcut: "nav.masterData", icon: Database },
  { group: "Admin", title: "Reminders", route: "/admin/reminders", shortcut: "nav.reminders", icon: BellRing },
  { group: "Admin", title: "Server Connection", route: "/admin/server", shortcut: "nav.server", icon: Server },
  { group: "Admin", title: "Users & Permissions", route: "/admin/users", shortcut: "nav.users", icon: Users },
  { group: "Admin", title: "Settings", route: "/admin/settings", shortcut: "nav.settings", icon: Settings },
];

/** Below this window width the sidebar collapses by itself. */
export const SIDEBAR_COLLAPSE_WIDTH = 768;

/** Collapsed state that turns on by itself in a narrow window, at start or after a resize, and never off. */
function useCollapsed(): [boolean, (collapsed: boolean) => void] {
  const [collapsed, setCollapsed] = useState(false);
  useEffect(() => {
    const fit = () => {
      if (window.innerWidth < SIDEBAR_COLLAPSE_WIDTH) setCollapsed(true);
    };
    fit();
    window.addEventListener("resize", fit);
    return () => window.removeEventListener("resize", fit);
  }, []);
  return [collapsed, setCollapsed];
}

/**
 * Fetches the pages of the side bar ahead (their code and content), once no
 * read of the window is under way and the page is idle: a page opening with
 * a year of records reads and draws it first, and a move to another page
 * still finds it fetched.
 */
function PagesFetchedAhead({ routes }: { routes: readonly string[] }) {
  const router = useRouter();
  const reading = useIsFetching() > 0;
  const [fetched, setFetched] = useState(false);
  useEffect(() => {
    if (reading || fetched) return;
    return whenIdle(() => {
      for (const route of routes) router.prefetch(route);
      setFetched(true);
    });
  }, [reading, fetched, routes, router]);
  return null;
}

const ALL_ROUTES = SIDEBAR_ENTRIES.map((entry) => entry.route);

/**
 * The column of links to the record pages and the administration pages,
 * both for every user: what a user may do on an administration page is the
 * server's to decide.
 */
export function Sidebar() {
  const pathname = usePathname() ?? "/";
  const bindings = useShortcutBindings();
  const [collapsed, setCollapsed] = useCollapsed();

  if (isPhoneUploadPath(pathname)) return null;

  const entries = (group: SidebarEntry["group"]) =>
    SIDEBAR_ENTRIES.filter((entry) => entry.group === group).map((entry) => {
      const Icon = entry.icon;
      const active = pathname === entry.route || pathname.startsWith(`${entry.route}/`);
      const link = (
        <Button
          key={entry.route}
          variant={active ? "secondary" : "ghost"}
          className={collapsed ? "w-full justify-center px-0" : "w-full justify-start"}
          aria-label={collapsed ? entry.title : undefined}
          asChild
        >
          <Link href={entry.route} prefetch={false} aria-current={active ? "page" : undefined}>
            <Icon />
            {!collapsed && entry.title}
          </Link>
        </Button>
      );
      if (!collapsed) return link;
      return (
        <Tooltip key={entry.route}>
          <TooltipTrigger asChild>{link}</TooltipTrigger>
          <TooltipContent side="right">{titleWithBinding(entry.title, bindings[entry.shortcut])}</TooltipContent>
        </Tooltip>
      );
    });

  const heading = (text: string) =>
    !collapsed && <h2 className="px-3 pb-1 text-xs font-semibold text-muted-foreground">{text}</h2>;

  return (
    <TooltipProvider>
      {/* Its list ends above the connection badge at the bottom left. */}
      <aside
        className={`relative flex h-full flex-col border-r bg-background pt-3 ${collapsed ? "w-16 px-2" : "w-64 px-3"}`}
        style={{ paddingBottom: CONNECTION_BADGE_ROOM }}
        data-testid="sidebar"
        data-collapsed={collapsed}
      >
        <PagesFetchedAhead routes={ALL_ROUTES} />
        <nav className="flex flex-col gap-1 overflow-y-auto" data-toast-free>
          {heading("Bank")}
          {entries("Bank")}
          <Separator className="my-2" />
          {heading("Admin")}
          {entries("Admin")}
        </nav>
        <Button
          variant="outline"
          size="icon"
          className="absolute top-4 -right-3 z-10 size-6 rounded-full"
          aria-label={collapsed ? "Expand sidebar" : "Collapse sidebar"}
          onClick={() => setCollapsed(!collapsed)}
        >
          {collapsed ? <ChevronRight /> : <ChevronLeft />}
        </Button>
      </aside>
    </TooltipProvider>
  );
}
