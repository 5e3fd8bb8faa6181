// PIN hashing and the slowing down of repeated wrong PINs.
import { randomBytes, scrypt, timingSafeEqual } from "node:crypto";

const KEY_LENGTH = 32;
const COST = 16384;

function derive(pin: string, salt: Buffer, cost: number): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    scrypt(pin, salt, KEY_LENGTH, { N: cost, r: 8, p: 1 }, (error, key) => (error ? reject(error) : resolve(key)));
  });
}

/** Hashes a PIN with a fresh salt: "scrypt$<N>$<salt hex>$<hash hex>". */
export async function hashPin(pin: string): Promise<string> {
  const salt = randomBytes(16);
  const key = await derive(pin, salt, COST);
  return `scrypt$${COST}$${salt.toString("hex")}$${key.toString("hex")}`;
}

export async function verifyPin(pin: string, stored: string): Promise<boolean> {
  const [scheme, costText, saltHex, hashHex] = stored.split("$");
  const cost = Number(costText);
  if (scheme !== "scrypt" || !Number.isInteger(cost) || !saltHex || !hashHex) return false;
  const expected = Buffer.from(hashHex, "hex");
  const key = await derive(pin, Buffer.from(saltHex, "hex"), cost);
  return key.length === expected.length && timingSafeEqual(key, expected);
}

export const isFourDigitPin = (value: unknown): value is string => typeof value === "string" && /^\d{4}$/.test(value);

export interface ThrottleOptions {
  /** Wrong PINs accepted without a pause. */
  freeAttempts: number;
  /** Pause after the first wrong PIN beyond the free ones; it doubles with each further one. */
  baseDelayMs: number;
  maxDelayMs: number;
}

export const DEFAULT_THROTTLE: ThrottleOptions = { freeAttempts: 3, baseDelayMs: 2000, maxDelayMs: 5 * 60_000 };

interface Failures {
  count: number;
  blockedUntil: number;
}

/**
 * Counts wrong PINs per client address. Past the free attempts, each wrong PIN
 * blocks further attempts from that address for a doubling pause; a right PIN
 * clears the count.
 */
export class LoginThrottle {
  private readonly failures = new Map<string, Failures>();

  constructor(
    private readonly options: ThrottleOptions,
    private readonly now: () => number,
  ) {}

  /** Milliseconds the address must still wait before its next attempt (0: none). */
  waitMs(address: string): number {
    const entry = this.failures.get(address);
    return entry ? Math.max(0, entry.blockedUntil - this.now()) : 0;
  }

  recordFailure(address: string): void {
    const entry = this.failures.get(address) ?? { count: 0, blockedUntil: 0 };
    entry.count += 1;
    const beyond = entry.count - this.options.freeAttempts;
    if (beyond > 0) {
      const delay = Math.min(this.options.baseDelayMs * 2 ** (beyond - 1), this.options.maxDelayMs);
      entry.blockedUntil = this.now() + delay;
    }
    this.failures.set(address, entry);
  }

  recordSuccess(address: string): void {
    this.failures.delete(address);
  }
}
