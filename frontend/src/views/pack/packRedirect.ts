// A pack that holds only MIDI files shows its MIDI page in the same place of the history.
import { viewToOpen } from "../../browse/history";
import type { Pack, View } from "../../types";

export function packRedirect(view: View, pack: Pack): View | null {
  const target = viewToOpen(view, { pack, collections: [] });
  return target === view ? null : target;
}
