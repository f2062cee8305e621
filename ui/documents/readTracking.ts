// Which members of a contract a document reads: a view of the contract that notes every member read through it.
// Updaters share the members they leave alone, so a member that is the same value as before is unchanged.
import type { Contract } from "../model";

export interface TrackedContract {
  /** Reads like the contract and notes what is read. */
  view: Contract;
  /** The members read so far; null once the whole record was walked (its keys listed or spread). */
  reads(): ReadonlySet<string> | null;
}

export function trackReads(contract: Contract): TrackedContract {
  const read = new Set<string>();
  let whole = false;
  const view = new Proxy(contract, {
    get(target, key, receiver) {
      if (typeof key === "string") read.add(key);
      return Reflect.get(target, key, receiver);
    },
    has(target, key) {
      if (typeof key === "string") read.add(key);
      return Reflect.has(target, key);
    },
    ownKeys(target) {
      whole = true;
      return Reflect.ownKeys(target);
    },
    getOwnPropertyDescriptor(target, key) {
      if (typeof key === "string") read.add(key);
      return Reflect.getOwnPropertyDescriptor(target, key);
    },
  });
  return { view, reads: () => (whole ? null : read) };
}

/** Whether every member in `reads` is the same value in both contracts (null: the whole record must be the same). */
export function sameReads(reads: ReadonlySet<string> | null, before: Contract, after: Contract): boolean {
  return before === after || sameMembersRead(reads, before, after);
}

/**
 * The same, with every member in `reads` read from `after` even when it is the very same record: a view of the
 * contract that notes its reads (a part kept inside a tracked build) then notes them too.
 */
export function sameMembersRead(reads: ReadonlySet<string> | null, before: Contract, after: Contract): boolean {
  if (reads === null) return false;
  const a = before as unknown as Record<string, unknown>;
  const b = after as unknown as Record<string, unknown>;
  for (const key of reads) if (!Object.is(a[key], b[key])) return false;
  return true;
}
