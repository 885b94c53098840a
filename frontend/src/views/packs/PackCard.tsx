import { viewToOpen } from "../../browse/history";
import { repairFilters } from "../../stored/windowPlace";
import type { Pack } from "../../types";
import { useServices } from "../ViewContext";
import PackCover from "./PackCover";

// The MIDI packs list counts a pack's MIDI files instead of its sounds.
export function packSubline(pack: Pack, midi = false): string {
  const genre = pack.genre.split(",")[0]?.trim() ?? "";
  const count = midi ? `${pack.midiCount} MIDI` : `${pack.sampleCount} ${pack.sampleCount === 1 ? "sound" : "sounds"}`;
  return genre === "" ? count : `${genre} · ${count}`;
}

export default function PackCard({ pack, rank, look = "square", midi = false }: { pack: Pack; rank?: number; look?: "square" | "large" | "tile" | "row"; midi?: boolean }) {
  const { store } = useServices();
  // A pack holding only MIDI files opens its MIDI page, and so does every card of the MIDI packs.
  const view = midi ? { kind: "midiPack" as const, packId: pack.id } : viewToOpen({ kind: "pack", packId: pack.id }, { pack, collections: [] });
  const open = () => store.dispatch({ type: "open", entry: { view, filters: repairFilters(undefined) } });
  return (
    <button type="button" className={`pack-card ${look}`} data-pack={pack.id} onClick={open} title={pack.name}>
      {rank !== undefined && <span className="rank">{rank}</span>}
      <PackCover pack={pack} />
      <span className="pack-text">
        <span className="pack-name">{pack.name}</span>
        <span className="pack-sub">{packSubline(pack, midi)}</span>
      </span>
      {pack.access === "free" && <span className="pill">Free</span>}
    </button>
  );
}
