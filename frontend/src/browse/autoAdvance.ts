// Moving on to the next row when a preview ends by itself.
import type { PreviewState } from "../types";

export const END_WINDOW_SECONDS = 0.35;
// Positions arrive as binary fractions: 1.65 of 2 s is "exactly" 0.35 s before the end.
const TOLERANCE = 1e-9;

export function endedNearItsEnd(previous: PreviewState, next: PreviewState): boolean {
  return (
    previous.playing &&
    !next.playing &&
    !next.loading &&
    previous.id !== "" &&
    previous.length > 0 &&
    previous.position >= previous.length - END_WINDOW_SECONDS - TOLERANCE &&
    (next.id === previous.id || next.id === "")
  );
}

// Follows the preview states; a preview stopped by hand does not move on until the next play.
export class AutoAdvance {
  private previous: PreviewState = { id: "", playing: false, loading: false, position: 0, length: 0, bpm: 0 };
  private suppressed = false;

  played(): void {
    this.suppressed = false;
  }

  stoppedByHand(): void {
    this.suppressed = true;
  }

  // True when the next row should be played now.
  onPreviewState(state: PreviewState, autoplay: boolean): boolean {
    const previous = this.previous;
    this.previous = { ...state };
    return autoplay && !this.suppressed && endedNearItsEnd(previous, state);
  }
}
