import type { Sound } from "../../types";

// What a row's parts do; one object per list, so that rows stay memoised.
export interface RowHandlers {
  click(sound: Sound, event: React.MouseEvent): void;
  pointerDown(sound: Sound, event: React.PointerEvent): void;
  download(sound: Sound): void;
  reveal(sound: Sound): void;
  like(sound: Sound): void;
  menu(sound: Sound, anchor: HTMLElement): void;
  seek(sound: Sound, fraction: number): void;
}

// Native drags of the row's text or image must not start: the program runs the drag into the host.
export const noNativeDrag = (event: React.DragEvent) => event.preventDefault();
