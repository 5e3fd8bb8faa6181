"use client";

import { useEffect, useState } from "react";
import { wsClient, type ConnectionStatus } from "@/lib/wsClient";

/** The interface socket's status, followed from mount on; null before the first render effect. */
export function useClientStatus(): ConnectionStatus | null {
  const [status, setStatus] = useState<ConnectionStatus | null>(null);
  useEffect(() => wsClient.subscribe(setStatus), []);
  return status;
}
