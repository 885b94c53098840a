import { describe, expect, test } from "vitest";
import { AutoAdvance, endedNearItsEnd } from "../../src/browse/autoAdvance";
import type { PreviewState } from "../../src/types";

const state = (fields: Partial<PreviewState> = {}): PreviewState => ({ id: "42", playing: true, loading: false, position: 1.9, length: 2, bpm: 0, ...fields });
const ended = (fields: Partial<PreviewState> = {}) => state({ playing: false, position: 0, ...fields });

describe("a preview that ended by itself", () => {
  test.each<[string, PreviewState, PreviewState, boolean]>([
    ["exactly 0.35 s before the end of 2 s", state({ position: 1.65 }), ended(), true],
    ["exactly 0.35 s before the end of 10.7 s", state({ position: 10.35, length: 10.7 }), ended(), true],
    ["exactly 0.35 s before the end of 0.5 s", state({ position: 0.15, length: 0.5 }), ended(), true],
    ["at the end", state({ position: 2 }), ended(), true],
    ["the next state empty", state(), ended({ id: "" }), true],
    ["just over 0.35 s before the end", state({ position: 1.649 }), ended(), false],
    ["stopped in the middle", state({ position: 1 }), ended(), false],
    ["another sound took over", state(), ended({ id: "43" }), false],
    ["still playing", state(), state({ position: 1.95 }), false],
    ["loading the next", state(), ended({ loading: true }), false],
    ["was not playing", state({ playing: false }), ended(), false],
    ["no id", state({ id: "" }), ended({ id: "" }), false],
    ["no length", state({ length: 0, position: 0 }), ended(), false],
  ])("%s: %j", (_, previous, next, expected) => {
    expect(endedNearItsEnd(previous, next)).toBe(expected);
  });
});

describe("auto-advance as preview states arrive", () => {
  // Each step: a play, a stop by hand, or a state with the expected answer.
  type Step = "play" | "stop" | [PreviewState, boolean];
  test.each<[string, boolean, Step[]]>([
    ["autoplay on: finishing 0.35 s before the end moves on", true,
      ["play", [state({ position: 0.5 }), false], [state({ position: 1.65 }), false], [ended(), true]]],
    ["autoplay off stays", false, ["play", [state({ position: 1.9 }), false], [ended(), false]]],
    ["stopped by hand stays", true, ["play", [state({ position: 1.9 }), false], "stop", [ended(), false]]],
    ["the suppression lasts until the next play", true,
      ["play", [state({ position: 1.9 }), false], "stop", [ended(), false], [state({ position: 1.9 }), false], [ended(), false],
        "play", [state({ position: 1.9 }), false], [ended(), true]]],
    ["the first state ever moves nothing", true, [[ended(), false]]],
    ["an ended state repeated moves once", true, ["play", [state(), false], [ended(), true], [ended(), false]]],
  ])("%s", (_, autoplay, steps) => {
    const advance = new AutoAdvance();
    for (const step of steps) {
      if (step === "play") advance.played();
      else if (step === "stop") advance.stoppedByHand();
      else expect(advance.onPreviewState(step[0], autoplay)).toBe(step[1]);
    }
  });
});
