import { useEffect, useReducer, useRef } from "react";
import type { View } from "../../types";
import { useServices } from "../ViewContext";
import PackCard from "./PackCard";
import { emptyPackList, packListQuery, packListReducer, wantsMore } from "./packPaging";

export const noMatchText = "No packs match your search.";
export const noPacksText = "No packs here yet.";

// A pack list that fetches its next page when the end of the grid comes into sight.
export default function PackGrid({ view, query }: { view: View; query: string }) {
  const { packs } = useServices();
  const [state, dispatch] = useReducer(packListReducer, undefined, emptyPackList);
  const end = useRef<HTMLDivElement | null>(null);
  const fetching = useRef(false);
  const latest = useRef(state);
  latest.current = state;

  const fetchMore = () => {
    const current = latest.current;
    const next = packListQuery(view, query, current.packs.length);
    if (next === null || fetching.current || !wantsMore(current)) return;
    fetching.current = true;
    dispatch({ type: "request" });
    packs(next).then(
      (answer) => {
        fetching.current = false;
        if (alive.current) dispatch({ type: "answer", answer });
      },
      (error: unknown) => {
        fetching.current = false;
        if (alive.current) dispatch({ type: "failed", message: error instanceof Error ? error.message : String(error) });
      }
    );
  };
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    const target = end.current;
    if (target === null || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((seen) => {
      if (seen.some((entry) => entry.isIntersecting)) fetchMore();
    }, { rootMargin: "400px" });
    observer.observe(target);
    return () => observer.disconnect();
  });

  const done = !state.hasMore && !state.loading;
  return (
    <div className="pack-list">
      <div className="pack-grid">
        {state.packs.map((pack) => (
          <PackCard key={pack.id} pack={pack} midi={view.kind === "midiPacks"} />
        ))}
        {state.loading && state.packs.length === 0 && Array.from({ length: 12 }, (_, i) => <div className="pack-card ghost" key={`g${i}`} />)}
      </div>
      {done && state.packs.length === 0 && <p className="empty">{query.trim() !== "" ? noMatchText : noPacksText}</p>}
      {state.error !== null && (
        <div className="load-error">
          <p>{state.error}</p>
          <button type="button" className="secondary small" onClick={() => dispatch({ type: "retry" })}>
            Try again
          </button>
        </div>
      )}
      <div ref={end} className="grid-end" aria-hidden="true" />
    </div>
  );
}
