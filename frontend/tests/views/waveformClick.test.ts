// A click on a row's waveform: plain clicks seek there, clicks that choose rows reach the row.
import { describe, expect, test } from "vitest";
import { waveClick } from "../../src/views/waveform/Waveform";

function click(keys: { ctrlKey?: boolean; metaKey?: boolean; shiftKey?: boolean }, clientX: number) {
  const seen = { seeks: [] as number[], stopped: false };
  waveClick(
    {
      ctrlKey: keys.ctrlKey ?? false,
      metaKey: keys.metaKey ?? false,
      shiftKey: keys.shiftKey ?? false,
      clientX,
      currentTarget: { getBoundingClientRect: () => ({ left: 100, width: 200 }) },
      stopPropagation: () => {
        seen.stopped = true;
      },
    },
    (fraction) => seen.seeks.push(fraction)
  );
  return seen;
}

describe("a click on the waveform", () => {
  test.each([
    ["plain, a quarter in", {}, 150, { seeks: [0.25], stopped: true }],
    ["plain, past the end", {}, 400, { seeks: [0.999], stopped: true }],
    ["Ctrl", { ctrlKey: true }, 150, { seeks: [], stopped: false }],
    ["Cmd", { metaKey: true }, 150, { seeks: [], stopped: false }],
    ["Shift", { shiftKey: true }, 150, { seeks: [], stopped: false }],
  ])("%s", (_name, keys, x, expected) => {
    expect(click(keys, x)).toEqual(expected);
  });
});
