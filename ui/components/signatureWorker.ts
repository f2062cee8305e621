// The signature clean-up away from the page's main thread: a worker runs the page's own script (the one script
// the program ships, which the content policy allows), and in a worker that script only answers clean-up requests.
// Decoding, scaling, the pixel pass and PNG encoding then happen in the worker on an OffscreenCanvas, with the same
// code and so the same pixels as on the page. Where a worker cannot be made, cannot load the script or has no
// drawing surface of its own, the clean-up runs on the page as before.
import type { SignatureCleanupOptions } from "../calc";
import { SignatureImageError, imageKeptAfterFailure, processSignatureImage, type SignatureImageFailure } from "./signatureImage";

interface CleanupRequest {
  id: number;
  dataUrl: string;
  options: SignatureCleanupOptions;
}

type CleanupReply =
  | { id: number; dataUrl: string }
  | { id: number; failure: SignatureImageFailure; message: string }
  | { id: number; unavailable: true };

interface WorkerScope {
  onmessage: ((event: MessageEvent<CleanupRequest>) => void) | null;
  postMessage(reply: CleanupReply): void;
}

/** Whether this script runs in a dedicated worker (no document, a worker's global scope). */
function inWorker(): boolean {
  const scope = globalThis as { document?: unknown; WorkerGlobalScope?: unknown; importScripts?: unknown };
  return scope.document === undefined && typeof scope.WorkerGlobalScope !== "undefined" && typeof scope.importScripts === "function";
}

/** The worker's side: every request is cleaned in turn; a failure is sent back as what it was. */
function answerCleanupRequests(scope: WorkerScope): void {
  scope.onmessage = (event) => {
    const { id, dataUrl, options } = event.data;
    if (typeof OffscreenCanvas === "undefined" || typeof createImageBitmap === "undefined") {
      scope.postMessage({ id, unavailable: true });
      return;
    }
    processSignatureImage(dataUrl, options).then(
      (cleaned) => scope.postMessage({ id, dataUrl: cleaned }),
      (error: unknown) => {
        // A surface that fails in the worker may still work on the page.
        if (error instanceof SignatureImageError && error.failure === "decode") {
          scope.postMessage({ id, failure: error.failure, message: error.message });
        } else {
          scope.postMessage({ id, unavailable: true });
        }
      },
    );
  };
}

if (inWorker()) answerCleanupRequests(globalThis as unknown as WorkerScope);

/** The page's side: one worker, made on first use and kept; null once it proved unusable. */
let worker: Worker | null | undefined;
let nextId = 1;
const waiting = new Map<number, { resolve: (reply: CleanupReply | null) => void }>();

function settleAll(reply: null): void {
  for (const [, entry] of waiting) entry.resolve(reply);
  waiting.clear();
}

function cleanupWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === "undefined" || typeof OffscreenCanvas === "undefined") return null;
  try {
    const made = new Worker(new URL(import.meta.url), { type: "module" });
    made.onmessage = (event: MessageEvent<CleanupReply>) => {
      const entry = waiting.get(event.data.id);
      waiting.delete(event.data.id);
      entry?.resolve(event.data);
    };
    // The script did not load or broke in the worker: every request waiting goes to the page, and so do later ones.
    made.onerror = (event) => {
      event.preventDefault();
      made.terminate();
      worker = null;
      settleAll(null);
    };
    worker = made;
  } catch {
    worker = null;
  }
  return worker;
}

/**
 * Starts the clean-up worker ahead of the first image, where one can be made: a screen that takes images calls this
 * when it opens, so that the worker has loaded its script by the time the clerk has chosen a photo.
 */
export function prepareSignatureCleanup(): void {
  cleanupWorker();
}

/** The worker's answer to one request; null when it has none (the clean-up then runs on the page). */
function askWorker(dataUrl: string, options: SignatureCleanupOptions): Promise<CleanupReply | null> {
  const target = cleanupWorker();
  if (!target) return Promise.resolve(null);
  const id = nextId++;
  return new Promise((resolve) => {
    waiting.set(id, { resolve });
    try {
      target.postMessage({ id, dataUrl, options } satisfies CleanupRequest);
    } catch {
      waiting.delete(id);
      resolve(null);
    }
  });
}

/**
 * `processSignatureImage`, in a worker where one can do it: the same PNG data URL, and the same failures with the
 * same texts. Falls back to the page's main thread.
 */
export async function cleanSignatureImage(dataUrl: string, options: SignatureCleanupOptions): Promise<string> {
  const reply = await askWorker(dataUrl, options);
  if (reply && "dataUrl" in reply) return reply.dataUrl;
  if (reply && "failure" in reply) throw new SignatureImageError(reply.failure, reply.message);
  return processSignatureImage(dataUrl, options);
}

/**
 * The clean-up of an uploaded image with the fallback of the callers that allow it: when `keepAsRead` is on and
 * the image was decoded but could not be processed, the image as read (PNG, JPEG, WebP or GIF only). Anything
 * else fails with its text.
 */
export async function cleanOrKeep(source: string, options: SignatureCleanupOptions, keepAsRead: boolean): Promise<string> {
  try {
    return await cleanSignatureImage(source, options);
  } catch (error) {
    const kept = keepAsRead ? imageKeptAfterFailure(error, source) : null;
    if (kept === null) throw error;
    return kept;
  }
}
