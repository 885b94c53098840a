// Which rows of a long list are in the document: the ones in view plus a few on each side, so that a
// list of any length costs the same to draw.
export const ROW_HEIGHT = 56;
export const OVERSCAN = 6;
// The next page is asked for when fewer rows than this remain below the last one in view.
export const NEED_MORE_BELOW = 20;

export interface RowWindow {
  // Rows in the document: first to end (end excluded).
  first: number;
  end: number;
  // Rows at least partly in view.
  firstInView: number;
  endInView: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function rowWindow(scrollTop: number, viewportHeight: number, rowCount: number, rowHeight = ROW_HEIGHT, overscan = OVERSCAN): RowWindow {
  if (rowCount <= 0) return { first: 0, end: 0, firstInView: 0, endInView: 0 };
  // Elastic scrolling reports offsets past either end.
  const top = clamp(Number.isFinite(scrollTop) ? scrollTop : 0, 0, rowCount * rowHeight);
  const height = Math.max(0, Number.isFinite(viewportHeight) ? viewportHeight : 0);
  const firstInView = clamp(Math.floor(top / rowHeight), 0, rowCount - 1);
  const endInView = clamp(Math.ceil((top + height) / rowHeight), firstInView + 1, rowCount);
  return { first: Math.max(0, firstInView - overscan), end: Math.min(rowCount, endInView + overscan), firstInView, endInView };
}

export interface MoreInput {
  rowCount: number;
  endInView: number;
  hasMore: boolean;
  loading: boolean;
  // The row count the last request was made at (-1 when none): one request per length.
  askedAt: number;
}

export function needsMore(input: MoreInput): boolean {
  return input.hasMore && !input.loading && input.askedAt !== input.rowCount && input.rowCount - input.endInView < NEED_MORE_BELOW;
}
