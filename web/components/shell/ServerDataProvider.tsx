"use client";

import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { useEffect, useState, type ReactNode } from "react";
import { connectQueryClient, createQueryClient } from "@/lib/queries";

/**
 * Gives the page's components the one cache of server reads, tied to the
 * window's changes and the session while mounted. A test passes a `client`
 * of its own and ties it itself (see `tests/queryWrapper.tsx`), so that it
 * outlives the components rendered around it.
 */
export function ServerDataProvider({ children, client }: { children: ReactNode; client?: QueryClient }) {
  const [queryClient] = useState(() => client ?? createQueryClient());
  useEffect(() => (client ? undefined : connectQueryClient(queryClient)), [client, queryClient]);
  return <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;
}
