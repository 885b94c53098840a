import { useEffect, useState, useSyncExternalStore } from "react";
import { currentEntry } from "../../browse/history";
import { systemClock } from "../../stored/clock";
import FilterBar from "../filters/FilterBar";
import SoundList from "../list/SoundList";
import { useServices, useViewState } from "../ViewContext";
import { didYouMeanText, noMatchText } from "./listTexts";
import { SoundsSearch } from "./soundsSearch";
import "./sounds.css";

// Every sound of the catalogue, searched and filtered by the server.
export default function SoundsView() {
  const { samples } = useServices();
  const state = useViewState();
  const { filters } = currentEntry(state.history);
  const [search] = useState(() => new SoundsSearch({ samples, clock: systemClock }));
  const shown = useSyncExternalStore(search.subscribe, search.snapshot, search.snapshot);
  useEffect(() => search.set(state.query, filters, state.sort), [search, state.query, filters, state.sort]);
  useEffect(() => () => search.dispose(), [search]);
  return (
    <>
      <FilterBar showPack />
      {shown.didYouMean !== null && (
        <p className="did-you-mean" data-role="did-you-mean">
          {didYouMeanText(shown.didYouMean.text, shown.didYouMean.query)}
        </p>
      )}
      <SoundList
        sounds={shown.sounds}
        kind="sounds"
        loading={shown.loading}
        hasMore={shown.hasMore}
        onNeedMore={() => search.more()}
        emptyText={noMatchText}
        error={shown.error}
        onRetry={() => search.retry()}
      />
    </>
  );
}
