// The waveform from the catalogue's peaks: decoding, the bars for a width, the played part and seeking.
import { describe, expect, test } from "vitest";
import { barRect, canvasSize } from "../../../src/views/waveform/drawWave";
import { decodePeaks, drawsOutline, isPlayed, outlinePoints, playedFraction, seekFraction, waveBars } from "../../../src/views/waveform/peaks";

const encode = (bytes: number[]) => Buffer.from(bytes).toString("base64");
const preview = (id: string, position: number, length: number) => ({ id, playing: true, loading: false, position, length, bpm: 0 });

describe("decoding the peaks", () => {
  test.each([
    ["three slices", encode([0, 255, 51]), [0, 1, 0.2]],
    ["200 slices as the catalogue sends them", encode(Array.from({ length: 200 }, (_, i) => i % 256)), null],
    ["nothing", "", []],
    ["not base64", "**not peaks**", []],
    ["cut short", "QUJD" + "Q", []],
  ])("%s", (_, text, expected) => {
    const peaks = decodePeaks(text);
    if (expected === null) {
      expect(peaks).toHaveLength(200);
      expect(peaks[199]).toBeCloseTo(199 / 255);
    } else expect(peaks.map((p) => Math.round(p * 100) / 100)).toEqual(expected);
  });
});

describe("the bars for a width", () => {
  const peaks = decodePeaks(encode(Array.from({ length: 200 }, (_, i) => (i === 150 ? 255 : 10))));
  test.each([
    // width → bars, the bar holding the loud slice
    [600, 200, 150],
    [300, 100, 75],
    [90, 30, 22],
    [2000, 200, 150],
    [2, 1, 0],
  ])("%i px", (width, count, loud) => {
    const bars = waveBars(peaks, width);
    expect(bars).toHaveLength(count);
    expect(bars[loud]!.value).toBe(1);
    expect(bars.filter((b) => b.value === 1)).toHaveLength(1);
    const last = bars[bars.length - 1]!;
    expect(last.x + last.width).toBeLessThanOrEqual(width + 1e-9);
    expect(bars.every((b) => b.width >= 1)).toBe(true);
  });

  test("no peaks or no width draw nothing", () => {
    expect(waveBars([], 300)).toEqual([]);
    expect(waveBars(peaks, 0)).toEqual([]);
  });

  test("device pixels: twice the size on a HiDPI screen, bars on whole pixels", () => {
    expect(canvasSize(300, 30, 2)).toEqual({ width: 600, height: 60 });
    expect(canvasSize(301, 30, 1.25)).toEqual({ width: 376, height: 38 });
    expect(canvasSize(300, 30, 0)).toEqual({ width: 300, height: 30 });
    const bar = waveBars(peaks, 300)[75]!;
    const [x, y, w, h] = barRect(bar, 30, 2);
    expect([x, w, h].every(Number.isInteger)).toBe(true);
    expect(y * 2 + h).toBe(60);
    expect(barRect({ ...bar, value: 0 }, 30, 2)[3]).toBe(2);
  });
});

describe("the played part", () => {
  test.each([
    ["halfway through this sound", preview("7", 1, 2), "7", 0.5],
    ["another sound plays", preview("8", 1, 2), "7", null],
    ["no length yet", preview("7", 0, 0), "7", null],
    ["a position past the end", preview("7", 3, 2), "7", 1],
  ])("%s", (_, state, id, expected) => expect(playedFraction(state, id)).toBe(expected));

  test("bars left of the position are played", () => {
    const bars = waveBars(Array(100).fill(0.5), 300);
    expect(bars.filter((b) => isPlayed(b, 0.25, 300))).toHaveLength(25);
    expect(bars.filter((b) => isPlayed(b, null, 300))).toHaveLength(0);
  });

  test.each([
    [150, 300, 0.5],
    [0, 300, 0],
    [-4, 300, 0],
    [300, 300, 0.999],
    [20, 0, 0],
  ])("a click at %i of %i px seeks to %f", (x, width, expected) => expect(seekFraction(x, width)).toBe(expected));
});

describe("wide waveforms", () => {
  test.each([
    [200, 600, false],
    [200, 800, false],
    [200, 801, true],
    [200, 4000, true],
    [0, 4000, false],
  ])("%i peaks over %i px: outline %s", (count, width, outline) => expect(drawsOutline(count, width)).toBe(outline));

  test("the outline spans the width through every peak", () => {
    const points = outlinePoints([0.2, 1, 0.4, 0], 1000);
    expect(points).toEqual([[0, 0.2], [125, 0.2], [375, 1], [625, 0.4], [875, 0], [1000, 0]]);
    expect(outlinePoints([], 1000)).toEqual([]);
  });
});
