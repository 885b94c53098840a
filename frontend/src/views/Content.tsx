import { currentEntry } from "../browse/history";
import type { View } from "../types";
import HomeView from "./home/HomeView";
import InstrumentPage from "./instrument/InstrumentPage";
import MidiPage from "./midi/MidiPage";
import { midiPacksSubtitle } from "./midi/midiTexts";
import { sectionTitles } from "./home/homeSections";
import PackPage from "./pack/PackPage";
import PackGrid from "./packs/PackGrid";
import ForYouView from "./sounds/ForYouView";
import LibraryView from "./sounds/LibraryView";
import SoundsView from "./sounds/SoundsView";
import StorePage from "./store/StorePage";
import { useViewState } from "./ViewContext";

function Title({ title, subtitle }: { title: string; subtitle?: string }) {
  return (
    <header className="view-head">
      <h1>{title}</h1>
      {subtitle !== undefined && <p className="section-sub">{subtitle}</p>}
    </header>
  );
}

const soundsTitle = { all: "All Sounds", loop: "Loops", oneshot: "One-shots" } as const;

function ViewBody({ view, query, type }: { view: View; query: string; type: keyof typeof soundsTitle }) {
  switch (view.kind) {
    case "packs":
      return query.trim() === "" ? <HomeView /> : <><Title title="Packs" /><PackGrid key={`q:${query}`} view={view} query={query} /></>;
    case "section": {
      const t = sectionTitles[view.id];
      return <><Title title={t.title} subtitle={t.subtitle} /><PackGrid key={`${view.id}:${query}`} view={view} query={query} /></>;
    }
    case "midiPacks":
      return <><Title title="MIDI packs" subtitle={midiPacksSubtitle} /><PackGrid key={`midi:${query}`} view={view} query={query} /></>;
    case "sounds":
      return <><Title title={soundsTitle[type]} /><SoundsView /></>;
    case "likes":
    case "recent":
    case "downloaded":
    case "collection":
      return <LibraryView view={view} soundsTitle={soundsTitle[type]} />;
    case "foryou":
      return <ForYouView />;
    case "pack":
      return <PackPage key={view.packId} view={view} />;
    case "midiPack":
      return <MidiPage key={view.packId} packId={view.packId} />;
    case "instrument":
      return <InstrumentPage />;
    case "store":
    case "product":
      return <StorePage key={view.kind === "store" ? `s${view.sectionId}` : `p${view.productId}`} view={view} />;
  }
}

export default function Content() {
  const state = useViewState();
  const { view, filters } = currentEntry(state.history);
  return (
    <div className="content" data-view={view.kind}>
      <ViewBody view={view} query={state.query} type={filters.type} />
    </div>
  );
}
