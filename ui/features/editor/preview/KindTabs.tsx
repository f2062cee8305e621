// The strip of document-kind tabs with its two arrows; a vertical wheel over the strip scrolls it sideways.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import type { DocumentKind } from "../../../calc";
import { IconButton } from "../../../components/fields";
import { pillClass } from "../looks";
import { sidewaysWheel, tabArrows, tabScrollStep } from "./paneLogic";

export function KindTabs({
  kinds,
  activeDoc,
  onSelectDoc,
}: {
  kinds: readonly DocumentKind[];
  activeDoc: string;
  onSelectDoc: (kind: string) => void;
}) {
  const stripRef = useRef<HTMLDivElement>(null);
  const [arrows, setArrows] = useState({ left: false, right: false });

  const measure = useCallback(() => {
    const strip = stripRef.current;
    if (!strip) return;
    const next = tabArrows(strip);
    setArrows((prev) => (prev.left === next.left && prev.right === next.right ? prev : next));
  }, []);

  // Recomputed when the strip changes size and when the number of kinds changes.
  useLayoutEffect(measure, [measure, kinds.length]);
  useEffect(() => {
    const strip = stripRef.current;
    if (!strip) return;
    const observer = new ResizeObserver(measure);
    observer.observe(strip);
    // The page must not scroll under a wheel that the strip takes: a listener that may cancel it.
    const onWheel = (e: WheelEvent) => {
      const amount = sidewaysWheel(e.deltaX, e.deltaY);
      if (amount === null) return;
      e.preventDefault();
      strip.scrollLeft += amount;
    };
    strip.addEventListener("wheel", onWheel, { passive: false });
    return () => {
      observer.disconnect();
      strip.removeEventListener("wheel", onWheel);
    };
  }, [measure]);

  const scrollBy = (direction: -1 | 1) => stripRef.current?.scrollBy({ left: direction * tabScrollStep, behavior: "smooth" });

  return (
    <div className="no-print flex shrink-0 items-center gap-1 border-b border-slate-200 bg-white px-2 py-1.5 dark:border-line-dark dark:bg-panel-dark">
      <IconButton title="Trượt sang trái" icon={ChevronLeft} onClick={() => scrollBy(-1)} disabled={!arrows.left} />
      <div ref={stripRef} data-testid="kind-strip" onScroll={measure} className="no-scrollbar flex min-w-0 flex-1 gap-1 overflow-x-auto">
        {kinds.map((entry) => {
          const active = entry.kind === activeDoc;
          return (
            <button
              key={entry.kind}
              type="button"
              data-testid="kind-tab"
              aria-pressed={active}
              onClick={(e) => {
                onSelectDoc(entry.kind);
                e.currentTarget.scrollIntoView({ behavior: "smooth", block: "nearest", inline: "nearest" });
              }}
              className={`flex ${pillClass(active)}`}
            >
              {entry.shortLabel}
            </button>
          );
        })}
      </div>
      <IconButton title="Trượt sang phải để xem thêm mẫu" icon={ChevronRight} onClick={() => scrollBy(1)} disabled={!arrows.right} />
    </div>
  );
}
