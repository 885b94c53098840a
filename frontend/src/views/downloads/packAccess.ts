// Whether a sound may be downloaded without a plan, from the packs the view knows.
import type { Pack, Sound } from "../../types";

// A sound record does not say whether its pack is free; the pack records the view holds do. A pack
// the view has not seen is left to the server, which answers "plan_required" when it is not free.
export function soundIsFree(sound: Sound, packs: readonly Pack[]): boolean {
  const pack = packs.find((p) => p.id === sound.packId);
  return pack === undefined || pack.access === "free";
}
