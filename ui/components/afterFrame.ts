// Work that can wait until the page has drawn: a screen shows its first frame quickly and adds its slower parts
// right after.

/** Runs `run` in a task of its own once the next frame has been drawn; the function returned cancels it. */
export function afterNextFrame(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => (timer = setTimeout(run, 0)));
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
