import { useMemo } from "react";
import { currentEntry } from "../../browse/history";
import FilterBar from "../filters/FilterBar";
import SoundList from "../list/SoundList";
import { useViewState } from "../ViewContext";
import { shownList, type ListSource } from "./localLists";

// A list the page holds, with the filter bar over it.
export default function LocalSoundList({ source, error, onRetry }: { source: ListSource; error?: string | null; onRetry?(): void }) {
  const state = useViewState();
  const { filters } = currentEntry(state.history);
  const shown = useMemo(() => shownList(source, state.query, filters, state.sort), [source, state.query, filters, state.sort]);
  return (
    <>
      <FilterBar showPack />
      <SoundList sounds={shown.sounds} kind={source.kind} loading={false} hasMore={false} emptyText={shown.emptyText} error={error} onRetry={onRetry} />
    </>
  );
}
