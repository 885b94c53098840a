// The texts of the player bar with nothing playing and the default options, for the frame's tests.
import { KEY_NAMES } from "../../src/browse/keys";

export const idlePlayerTexts = ["Nothing playing", "0:00", "0:00", "Sync", "BPM", "No key", ...KEY_NAMES, "Match key", "st", "Loop", "Autoplay", "Vol"];
