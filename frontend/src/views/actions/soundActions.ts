// What a row, the detail panel, the player bar and the keys ask of the view. Each group is built by its
// own part of the view (preview, downloads and drags, the library) and joined in SignedInView.
import type { Sound } from "../../types";

export interface PreviewActions {
  // A click on a row: plays the sound, or stops it while it plays or loads.
  togglePlay(sound: Sound, list: readonly Sound[]): void;
  playFromStart(sound: Sound, list: readonly Sound[]): void;
  seek(sound: Sound, fraction: number, list: readonly Sound[]): void;
  stop(): void;
}

export interface DownloadActions {
  download(sound: Sound, auto?: boolean): void;
  reveal(sound: Sound): void;
  // Called once the pointer moved 5 px with the primary button down on a row, the hero or the hint.
  drag(sound: Sound, list: readonly Sound[]): void;
  openPlans(reason: string): void;
}

export interface LibraryActions {
  toggleLike(sound: Sound): void;
  addToCollection(sound: Sound, collectionId: string): void;
  removeFromCollection(sound: Sound, collectionId: string): void;
}

export interface InstrumentActions {
  // "Play on the keys": assigns the sound to the keys and opens the instrument page.
  playOnKeys(sound: Sound): void;
  // "Add to the kit": assigns the sound to the first empty pad.
  addToKit(sound: Sound): void;
}

export interface DialogActions {
  // Opens the edit dialog for the sound.
  edit(sound: Sound): void;
  // Opens the feedback dialog about the sound.
  report(sound: Sound): void;
}

export type SoundActions = PreviewActions & DownloadActions & LibraryActions & InstrumentActions & DialogActions;

const nothing = () => {};

export const noPreviewActions: PreviewActions = { togglePlay: nothing, playFromStart: nothing, seek: nothing, stop: nothing };
export const noDownloadActions: DownloadActions = { download: nothing, reveal: nothing, drag: nothing, openPlans: nothing };
export const noLibraryActions: LibraryActions = { toggleLike: nothing, addToCollection: nothing, removeFromCollection: nothing };
export const noInstrumentActions: InstrumentActions = { playOnKeys: nothing, addToKit: nothing };
export const noDialogActions: DialogActions = { edit: nothing, report: nothing };

// Every action doing nothing: the start for lists shown without the view's controllers.
export const noSoundActions: SoundActions = {
  ...noPreviewActions,
  ...noDownloadActions,
  ...noLibraryActions,
  ...noInstrumentActions,
  ...noDialogActions,
};
