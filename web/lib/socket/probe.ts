// Finding the socket of an address given without a scheme: the server answers
// `/probe` over HTTPS or HTTP with the socket URL to use. Each scheme is
// tried in turn; the first whose probe names a socket URL that then connects
// wins.

import type { Logger } from "../logger";
import { BOTH_PROBES_FAILED, CONNECTION_CANCELLED, isObject, type ProbeFetch } from "./connection";

/** The call of `connect` the probing belongs to; once cancelled, probing stops. */
export interface ProbeRun {
  readonly cancelled: boolean;
  readonly abort: AbortController;
}

/** What probing needs of the client. */
export interface ProbeContext {
  fetch: ProbeFetch;
  log: Logger;
  /** Opens and authenticates the socket the probe named; fails when it cannot. */
  connectTo(socketUrl: string): Promise<void>;
}

/**
 * Probes `address` (a host, with a port or a path where given) over HTTPS,
 * then HTTP, and connects to the first socket URL a probe names. Fails with
 * `CONNECTION_CANCELLED` once the run is cancelled, and with
 * `BOTH_PROBES_FAILED` when neither scheme led to a connection.
 */
export async function connectByProbe(address: string, run: ProbeRun, context: ProbeContext): Promise<void> {
  const { fetch, log, connectTo } = context;
  for (const scheme of ["https", "http"]) {
    if (run.cancelled) throw new Error(CONNECTION_CANCELLED);
    const probeUrl = `${scheme}://${address}/probe`;
    try {
      log.info(`[WSClient] Probing via ${probeUrl}`);
      const response = await fetch(probeUrl, { signal: run.abort.signal });
      if (!response.ok) {
        log.info(`[WSClient] ${probeUrl} returned ${response.status}, trying next...`);
        continue;
      }
      const body = await response.json();
      const wsUrl = isObject(body) ? body.ws_url : undefined;
      if (typeof wsUrl !== "string" || wsUrl === "") {
        log.info(`[WSClient] ${probeUrl} missing ws_url, trying next...`);
        continue;
      }
      if (run.cancelled) throw new Error(CONNECTION_CANCELLED);
      log.info(`[WSClient] Backend returned ${wsUrl}`);
      await connectTo(wsUrl);
      return;
    } catch {
      if (run.cancelled) throw new Error(CONNECTION_CANCELLED);
      log.info(`[WSClient] ${scheme}:// failed, trying next...`);
    }
  }
  log.error(`[WSClient] ${BOTH_PROBES_FAILED}`);
  throw new Error(BOTH_PROBES_FAILED);
}
