// Where the printed pages of a sheet end. A sheet on screen is one long page; the guides drawn across it mark where
// a printed page would end, following the rules the Word file states: a row never splits, a paragraph parts between
// its lines, a heading or label stays on the page of what it introduces and a signature grid on the page of the text
// it closes (keep with next). A chain of kept pieces that would fill a page from its top is cut where the page ends,
// as word processors do.

/** What a printed page never cuts through: a paragraph (between its lines aside), a table row, a signature grid. */
export interface SheetPiece {
  /** Top and bottom in the sheet's pixels, its spacing left out. */
  readonly top: number;
  readonly bottom: number;
  /** The lines of a paragraph, which may part between two pages; 1 (or left out) for a piece kept whole. */
  readonly lines?: number;
  /** The piece stands on the page of the piece that follows it. */
  readonly keepNext?: boolean;
  /** A new page starts with this piece whatever room is left (a page break before it). */
  readonly breakBefore?: boolean;
}

/** The text area of the printed pages: where the first page's text starts and how high a page's text is. */
export interface PageFrame {
  readonly firstTop: number;
  readonly height: number;
}

/**
 * Lines a paragraph leaves at the foot of a page (orphans) and takes to the next one (widows), at least, as the
 * sheet's print does; where a short paragraph cannot keep both, two stay and one goes.
 */
const leastLines = 2;
/** A piece that ends within this many pixels below the page's end still fits (rounding of the layout). */
const tolerance = 0.5;

interface Placed {
  top: number;
  bottom: number;
  lines: number;
  keepNext: boolean;
  breakBefore: boolean;
}

/** The piece without its first `n` lines, which stay on the page before. */
function remainder(piece: Placed, n: number): Placed {
  const lineHeight = (piece.bottom - piece.top) / piece.lines;
  return { ...piece, top: piece.top + n * lineHeight, lines: piece.lines - n, breakBefore: false };
}

/** How many of a paragraph's lines stay above `limit` when it parts there, or 0 when it cannot part so. */
function linesAbove(piece: Placed, limit: number): number {
  const lineHeight = (piece.bottom - piece.top) / piece.lines;
  const fit = Math.floor((limit + tolerance - piece.top) / lineHeight);
  let stays = Math.min(fit, piece.lines - leastLines);
  if (stays < leastLines) stays = Math.min(fit, piece.lines - 1);
  return stays >= leastLines ? stays : 0;
}

/**
 * The positions, in the sheet's pixels, where each printed page ends and the next begins, in order; none for a sheet
 * of one page.
 */
export function pageEnds(pieces: readonly SheetPiece[], frame: PageFrame): number[] {
  const ends: number[] = [];
  if (!(frame.height > 0)) return ends;
  const rest: Placed[] = pieces.map((p) => ({
    top: p.top,
    bottom: p.bottom,
    lines: Math.max(1, Math.round(p.lines ?? 1)),
    keepNext: p.keepNext === true,
    breakBefore: p.breakBefore === true,
  }));
  let pageTop = frame.firstTop;
  let first = 0;
  /**
   * The next page starts at `at` with the piece `next` (already cut to what goes there); a page always moves on, so
   * that a piece that begins above its page is still placed.
   */
  const turn = (at: number, next: number) => {
    const end = at > pageTop ? at : pageTop + frame.height;
    ends.push(end);
    pageTop = end;
    first = next;
  };
  while (first < rest.length) {
    const limit = pageTop + frame.height;
    let over = first;
    while (over < rest.length && rest[over].bottom <= limit + tolerance && !(over > first && rest[over].breakBefore)) over++;
    if (over >= rest.length) break;
    const piece = rest[over];
    if (piece.breakBefore && over > first) {
      turn(piece.top, over);
      continue;
    }
    // A paragraph that crosses the page's end parts between its lines where enough of it stays and goes.
    const stays = linesAbove(piece, limit);
    if (stays > 0) {
      rest[over] = remainder(piece, stays);
      turn(rest[over].top, over);
      continue;
    }
    // The pieces kept with it go along, unless the chain began the page: then the page ends where it must.
    let start = over;
    while (start > first && rest[start - 1].keepNext) start--;
    if (start === first) {
      if (over === first) {
        // A single piece higher than the page is cut where the page ends.
        turn(limit, first);
      } else {
        turn(piece.top, over);
      }
      continue;
    }
    // Of a long paragraph that heads the chain, its last lines are enough to go along.
    const head = rest[start];
    if (start < over && head.lines >= 2 * leastLines) {
      rest[start] = remainder(head, head.lines - leastLines);
      turn(rest[start].top, start);
      continue;
    }
    turn(head.top, start);
  }
  return ends;
}
