// What a row shows of the view's state: kept to plain values, so an unchanged row is not drawn again.
import type { Sound } from "../../types";
import type { ViewState } from "../state/viewState";
import { playedFraction } from "../waveform/peaks";

export interface RowState {
  playing: boolean;
  fraction: number | null;
  selected: boolean;
  chosen: boolean;
  downloaded: boolean;
  progress: number | undefined;
  liked: boolean;
}

export function rowState(state: ViewState, chosen: ReadonlySet<string>, liked: ReadonlySet<string>, sound: Sound): RowState {
  const previewed = state.preview.id === sound.id && (state.preview.playing || state.preview.loading);
  return {
    playing: previewed && state.preview.playing,
    fraction: previewed ? playedFraction(state.preview, sound.id) : null,
    selected: state.selected?.id === sound.id,
    chosen: chosen.has(sound.id),
    downloaded: state.downloaded.has(sound.id),
    progress: state.progress[sound.id],
    liked: liked.has(sound.id),
  };
}
