// The signature clean-up away from the page's main thread: a worker runs the page's own script (the one script
// the program ships, which the content policy allows), and in a worker that script only answers clean-up requests.
// Decoding, scaling, the pixel pass and PNG encoding then happen in the worker on an OffscreenCanvas, with the same
// code and so the same pixels as on the page. Where a worker cannot be made, cannot load the script or has no
// drawing surface of its own, the clean-up runs on the page as before.
//
// A file chosen in the browser goes to the worker as its blob, which is handed over without copying its bytes. A
// data URL (the host reads images as data URLs) is a long text that would be copied in one piece, holding the page
// for tens of milliseconds, so it goes in parts, one per turn of the page; the worker decodes each part's Base64 as
// it comes, while the page sends the next. The worker keeps the scaled pixels of the last image it decoded: a new
// threshold or ink setting for the same image is cleaned without decoding it again.
import type { RgbaImage, SignatureCleanupOptions } from "../calc";
import { readFileAsDataUrl } from "../store/imageFile";
import {
  DataUrlParts,
  SignatureImageError,
  cleanScaledImage,
  decodeScaled,
  failedAfterDecoding,
  imageKeptAfterFailure,
  processSignatureImage,
  yieldToPage,
  type SignatureImageFailure,
  type SignatureSource,
} from "./signatureImage";

/** One clean-up. `key` names the image; without `source` the worker uses the image it kept under that key. */
interface CleanupRequest {
  id: number;
  key: number;
  options: SignatureCleanupOptions;
  source?: SignatureSource;
}

/** A part of a long data URL, sent ahead of the request with the same id, which then carries no source. */
interface SourcePart {
  id: number;
  part: string;
}

type CleanupReply =
  | { id: number; dataUrl: string }
  | { id: number; failure: SignatureImageFailure; message: string }
  | { id: number; unavailable: true }
  /** The worker no longer holds the image of the request's key: the page sends it again. */
  | { id: number; resend: true };

interface WorkerScope {
  onmessage: ((event: MessageEvent<CleanupRequest | SourcePart>) => void) | null;
  postMessage(reply: CleanupReply): void;
}

/** Whether this script runs in a dedicated worker (no document, a worker's global scope). */
function inWorker(): boolean {
  const scope = globalThis as { document?: unknown; WorkerGlobalScope?: unknown; importScripts?: unknown };
  return scope.document === undefined && typeof scope.WorkerGlobalScope !== "undefined" && typeof scope.importScripts === "function";
}

/** The worker's side: the requests are cleaned one after the other; a failure is sent back as what it was. */
function answerCleanupRequests(scope: WorkerScope): void {
  const parts = new Map<number, DataUrlParts>();
  let kept: { key: number; pixels: RgbaImage } | null = null;
  let queue = Promise.resolve();

  const answer = async (request: CleanupRequest, source: SignatureSource | DataUrlParts | undefined): Promise<CleanupReply> => {
    const { id, key, options } = request;
    if (typeof OffscreenCanvas === "undefined" || typeof createImageBitmap === "undefined") return { id, unavailable: true };
    try {
      let pixels = kept?.key === key ? kept.pixels : null;
      if (source !== undefined) {
        kept = null;
        pixels = await decodeScaled(source instanceof DataUrlParts ? await source.source() : source);
        kept = { key, pixels };
      }
      if (!pixels) return { id, resend: true };
      return { id, dataUrl: await cleanScaledImage(pixels, options, null) };
    } catch (error) {
      // A surface that fails in the worker may still work on the page.
      if (error instanceof SignatureImageError && error.failure === "decode") return { id, failure: error.failure, message: error.message };
      return { id, unavailable: true };
    }
  };

  scope.onmessage = (event) => {
    const message = event.data;
    if ("part" in message) {
      let received = parts.get(message.id);
      if (!received) parts.set(message.id, (received = new DataUrlParts()));
      received.add(message.part);
      return;
    }
    const received = parts.get(message.id);
    parts.delete(message.id);
    const source = message.source ?? received;
    queue = queue.then(async () => scope.postMessage(await answer(message, source)));
  };
}

if (inWorker()) answerCleanupRequests(globalThis as unknown as WorkerScope);

/** Characters of a data URL sent to the worker in one turn of the page (copying them takes a few milliseconds). */
const sourcePartChars = 1 << 19;

/** The page's side: one worker, made on first use and kept; null once it proved unusable. */
let worker: Worker | null | undefined;
let nextId = 1;
const waiting = new Map<number, { resolve: (reply: CleanupReply | null) => void }>();
/** The last image asked about and its key; the key of the image the worker was last sent. */
let lastSource: SignatureSource | null = null;
let lastKey = 0;
let sentKey = 0;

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
      lastSource = null;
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

/** The key of an image: the same as last time for the same image, a new one for any other. */
function keyOf(source: SignatureSource): number {
  if (source !== lastSource) {
    lastSource = source;
    lastKey += 1;
  }
  return lastKey;
}

/** Sends one request, with its image when given (a long data URL in parts); null when it could not be sent. */
async function request(
  target: Worker,
  key: number,
  options: SignatureCleanupOptions,
  source: SignatureSource | undefined,
): Promise<CleanupReply | null> {
  const id = nextId++;
  const reply = new Promise<CleanupReply | null>((resolve) => waiting.set(id, { resolve }));
  try {
    if (typeof source === "string" && source.length > sourcePartChars) {
      for (let at = 0; at < source.length; at += sourcePartChars) {
        if (at > 0) await yieldToPage();
        target.postMessage({ id, part: source.slice(at, at + sourcePartChars) } satisfies SourcePart);
      }
      target.postMessage({ id, key, options } satisfies CleanupRequest);
    } else {
      target.postMessage({ id, key, options, source } satisfies CleanupRequest);
    }
    if (source !== undefined) sentKey = key;
  } catch {
    waiting.delete(id);
    return null;
  }
  return reply;
}

/** The worker's answer to one request; null when it has none (the clean-up then runs on the page). */
async function askWorker(source: SignatureSource, options: SignatureCleanupOptions): Promise<CleanupReply | null> {
  const target = cleanupWorker();
  if (!target) return null;
  const key = keyOf(source);
  const reply = await request(target, key, options, sentKey === key ? undefined : source);
  return reply && "resend" in reply ? request(target, key, options, source) : reply;
}

/**
 * `processSignatureImage`, in a worker where one can do it: the same PNG data URL, and the same failures with the
 * same texts. Falls back to the page's main thread.
 */
export async function cleanSignatureImage(source: SignatureSource, options: SignatureCleanupOptions): Promise<string> {
  const reply = await askWorker(source, options);
  if (reply && "dataUrl" in reply) return reply.dataUrl;
  if (reply && "failure" in reply) throw new SignatureImageError(reply.failure, reply.message);
  return processSignatureImage(source, options);
}

/**
 * The clean-up of an uploaded image with the fallback of the callers that allow it: when `keepAsRead` is on and
 * the image was decoded but could not be processed, the image as read (PNG, JPEG, WebP or GIF only). Anything
 * else fails with its text.
 */
export async function cleanOrKeep(source: SignatureSource, options: SignatureCleanupOptions, keepAsRead: boolean): Promise<string> {
  try {
    return await cleanSignatureImage(source, options);
  } catch (error) {
    if (!keepAsRead || !failedAfterDecoding(error)) throw error;
    const kept = imageKeptAfterFailure(error, await dataUrlOf(source).catch(() => ""));
    if (kept === null) throw error;
    return kept;
  }
}

/** An image source as a data URL: a file is read as one (its type from the file). */
function dataUrlOf(source: SignatureSource): Promise<string> {
  return typeof source === "string" ? Promise.resolve(source) : readFileAsDataUrl(source);
}
