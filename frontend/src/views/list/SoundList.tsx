// The sound list: a virtualised table of 56 px rows (the rows in view plus six each side are in the
// document), its sortable header, the next page asked for near the end, and the ⋮ menu.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { eventScale } from "../account/appearance";
import type { SortField } from "../../types";
import { useServices, useUserData, useViewState } from "../ViewContext";
import { isReplaced, sameSounds } from "./listChange";
import ListMenu from "./ListMenu";
import { rowState } from "./rowState";
import { needsMore, ROW_HEIGHT, rowWindow } from "./rowWindow";
import SoundRow from "./SoundRow";
import type { SoundListProps } from "./soundListTypes";
import { useRowHandlers } from "./useRowHandlers";
import "./soundList.css";

export const HEAD_HEIGHT = 30;
// Rows reserved at the end while the next page loads, so that it arrives without a jump.
const LOADING_ROWS = 3;
const MIN_ROWS = 5;

function closestScroller(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent !== null; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if (overflow === "auto" || overflow === "scroll") return parent;
  }
  return null;
}

// The list takes the rest of the scrolling area's height below whatever the view shows above it.
function fittedHeight(box: HTMLElement): number | null {
  const scroller = closestScroller(box);
  if (scroller === null) return null;
  const style = getComputedStyle(scroller);
  const padTop = parseFloat(style.paddingTop) || 0;
  const padBottom = parseFloat(style.paddingBottom) || 0;
  const offset = box.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
  const available = scroller.clientHeight - offset - padBottom;
  const least = Math.min(scroller.clientHeight - padTop - padBottom, HEAD_HEIGHT + MIN_ROWS * ROW_HEIGHT);
  return Math.floor(Math.max(least, available));
}

function SortHeader({ field, label, role, className }: { field: SortField; label: string; role: string; className: string }) {
  const { store } = useServices();
  const { sort } = useViewState();
  const active = sort.field === field;
  const dir = sort.ascending ? "asc" : "desc";
  return (
    <button
      type="button"
      className={active ? `head-cell sortable active ${className}` : `head-cell sortable ${className}`}
      data-role={role}
      data-dir={active ? dir : undefined}
      aria-sort={active ? (sort.ascending ? "ascending" : "descending") : undefined}
      onClick={() => store.dispatch({ type: "sort", field })}
    >
      {label}
      <span className="sort-mark" aria-hidden="true">{active ? (sort.ascending ? "▲" : "▼") : ""}</span>
    </button>
  );
}

export function ListHead({ waveCell }: { waveCell?: React.Ref<HTMLSpanElement> }) {
  return (
    <div className="sound-head" role="row">
      <span className="head-cell cover" />
      <span className="head-cell type" />
      <SortHeader field="name" label="Filename" role="sort-name" className="name" />
      <span className="head-cell wave" ref={waveCell} />
      <span className="head-cell num">Time</span>
      <span className="head-cell num">Key</span>
      <SortHeader field="bpm" label="BPM" role="sort-bpm" className="num" />
      <span className="head-cell actions" />
    </div>
  );
}

export default function SoundList({ sounds, kind, loading, hasMore, onNeedMore, emptyText, error, onRetry }: SoundListProps) {
  const services = useServices();
  const state = useViewState();
  const data = useUserData();
  const box = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const waveCell = useRef<HTMLSpanElement>(null);
  const [boxHeight, setBoxHeight] = useState<number | null>(null);
  const [view, setView] = useState({ top: 0, height: typeof window === "undefined" ? 600 : window.innerHeight / eventScale() });
  const [waveWidth, setWaveWidth] = useState<number | undefined>(undefined);
  const { handlers, menu, closeMenu } = useRowHandlers(services, sounds);
  const askedAt = useRef(-1);
  const firstId = useRef<string | undefined>(undefined);

  const liked = useMemo(() => new Set(data.likes.map((s) => s.id)), [data.likes]);
  const chosen = useMemo(() => new Set(state.chosen), [state.chosen]);

  // Sizes: the list's own height, its viewport and the waveform column's width.
  const measured = useRef<() => void>(() => {});
  useLayoutEffect(() => {
    const measure = () => {
      if (box.current) {
        const fitted = fittedHeight(box.current);
        setBoxHeight((old) => (fitted === null || old === fitted ? old : fitted));
      }
      if (scroller.current) {
        const height = Math.max(0, scroller.current.clientHeight - HEAD_HEIGHT);
        setView((old) => (old.height === height ? old : { ...old, height }));
      }
      if (waveCell.current) {
        const width = waveCell.current.clientWidth;
        setWaveWidth((old) => (old === width ? old : width));
      }
    };
    measured.current = measure;
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    const outer = box.current ? closestScroller(box.current) : null;
    for (const element of [outer, box.current?.parentElement, scroller.current, waveCell.current]) if (element) observer?.observe(element);
    window.addEventListener("resize", measure);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, []);
  // What the view shows above the list may have changed with its contents.
  useLayoutEffect(() => measured.current(), [sounds.length === 0, error]);

  // A new list (another search or order) starts at its top and may ask for its next page again; a
  // longer one keeps its place.
  useLayoutEffect(() => {
    const replaced = isReplaced(firstId.current, sounds);
    if (replaced && scroller.current) {
      scroller.current.scrollTop = 0;
      setView((old) => (old.top === 0 ? old : { ...old, top: 0 }));
    }
    firstId.current = sounds[0]?.id;
    if (replaced || sounds.length < askedAt.current) askedAt.current = -1;
  }, [sounds]);

  // A view that builds an equal list on every render must not make the state change each time.
  useEffect(() => {
    if (!sameSounds(services.store.snapshot().shownList, sounds)) services.store.dispatch({ type: "shownList", sounds });
  }, [services.store, sounds]);

  const win = rowWindow(view.top, view.height, sounds.length);

  useEffect(() => {
    if (!onNeedMore || !needsMore({ rowCount: sounds.length, endInView: win.endInView, hasMore, loading, askedAt: askedAt.current })) return;
    askedAt.current = sounds.length;
    onNeedMore();
  }, [onNeedMore, sounds.length, win.endInView, hasMore, loading]);

  // The row being played or picked by the keys stays in view.
  const followId = state.selected?.id;
  useEffect(() => {
    const element = scroller.current;
    if (followId === undefined || element === null) return;
    const index = sounds.findIndex((s) => s.id === followId);
    if (index < 0) return;
    const top = index * ROW_HEIGHT;
    const height = element.clientHeight - HEAD_HEIGHT;
    if (top < element.scrollTop) element.scrollTop = top;
    else if (top + ROW_HEIGHT > element.scrollTop + height) element.scrollTop = top + ROW_HEIGHT - height;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [followId]);

  const onScroll = (event: React.UIEvent<HTMLDivElement>) => {
    const top = event.currentTarget.scrollTop;
    setView((old) => {
      const before = rowWindow(old.top, old.height, sounds.length);
      const after = rowWindow(top, old.height, sounds.length);
      return before.first === after.first && before.end === after.end && before.endInView === after.endInView ? old : { ...old, top };
    });
  };

  const reserved = loading && (hasMore || sounds.length === 0) ? LOADING_ROWS : 0;
  const rows: React.ReactNode[] = [];
  for (let i = win.first; i < win.end; i++) {
    const sound = sounds[i]!;
    rows.push(
      <SoundRow key={sound.id} sound={sound} index={i} coverUrl={services.coverUrl(sound.packId)} waveWidth={waveWidth} noActions={kind === "offline"} handlers={handlers} {...rowState(state, chosen, liked, sound)} />
    );
  }
  for (let i = 0; i < reserved; i++) rows.push(<div key={`ghost${i}`} className="sound-row ghost" style={{ top: (sounds.length + i) * ROW_HEIGHT }} aria-hidden="true" />);

  let message: React.ReactNode = null;
  if (error)
    message = (
      <p className="list-message error" data-role="list-message">
        {error} {onRetry && <button type="button" className="secondary small" onClick={onRetry}>Try again</button>}
      </p>
    );
  else if (sounds.length === 0 && !loading)
    message = <p className="list-message muted" data-role="list-message">{emptyText}</p>;

  return (
    <div ref={box} className="sound-list-box" style={boxHeight === null ? undefined : { height: boxHeight }}>
      <div ref={scroller} className="sound-list" data-role="sound-list" data-count={sounds.length} data-kind={kind} role="table" aria-rowcount={sounds.length} onScroll={onScroll}>
        <ListHead waveCell={waveCell} />
        {message}
        <div className="sound-rows" style={{ height: (sounds.length + reserved) * ROW_HEIGHT }}>
          {rows}
        </div>
      </div>
      {menu && <ListMenu menu={menu} close={closeMenu} />}
    </div>
  );
}
