import { describe, expect, it } from "vitest";
import { appearanceOf, applyAppearance, currentAppearance, eventScaleOf, fittedZoom, scaleOfPercent, zoomPercent, zoomSteps, type AppearanceRoot } from "../../../src/views/account/appearance";
import { waveColors, waveColorsFrom } from "../../../src/views/waveform/drawWave";
import { waveClick } from "../../../src/views/waveform/Waveform";

describe("interface size", () => {
  it("offers 80 % to 140 % in steps of 5 %", () => {
    expect(zoomSteps).toEqual([80, 85, 90, 95, 100, 105, 110, 115, 120, 125, 130, 135, 140]);
  });
  it.each([
    [1, 100],
    [0.8, 80],
    [1.4, 140],
    [0.5, 80],
    [3, 140],
    [1.12, 110],
    [1.13, 115],
    [0.85, 85],
    [Number.NaN, 100],
    [Number.POSITIVE_INFINITY, 100],
  ])("scale %s shows as %s %", (scale, percent) => {
    expect(zoomPercent(scale)).toBe(percent);
  });
  it.each([
    [80, 0.8],
    [125, 1.25],
    [150, 1.4],
    [60, 0.8],
    [103, 1.05],
  ])("%s % is stored as %s", (percent, scale) => {
    expect(scaleOfPercent(percent)).toBe(scale);
  });
});

class Root implements AppearanceRoot {
  attributes = new Map<string, string>();
  properties = new Map<string, string>();
  setAttribute(name: string, value: string) {
    this.attributes.set(name, value);
  }
  style = {
    setProperty: (name: string, value: string) => void this.properties.set(name, value),
    removeProperty: (name: string) => this.properties.delete(name),
  };
}

describe("the interface size a window holds", () => {
  it.each([
    // chosen, window, applied
    [1.4, 860, 560, 1],
    [1.4, 1200, 760, 1.35],
    [1.4, 1204, 784, 1.4],
    [1.4, 7680, 4320, 1.4],
    [1.2, 1200, 760, 1.2],
    [1.2, 1000, 760, 1.16],
    [1.1, 2000, 600, 1.07],
    [1, 860, 560, 1],
    // Smaller sizes always fit: the page only gains room.
    [0.8, 860, 560, 0.8],
    [0.8, 7680, 4320, 0.8],
    // No size known yet (no window): the chosen size.
    [1.4, 0, 0, 1.4],
  ])("%s in %i x %i applies %s", (chosen, width, height, applied) => {
    expect(fittedZoom(chosen, width, height)).toBe(applied);
  });
});

describe("theme and zoom on the document element", () => {
  it.each([
    [{ theme: "dark" as const, scale: 1 }, "dark", undefined],
    [{ theme: "light" as const, scale: 1 }, "light", undefined],
    [{ theme: "light" as const, scale: 0.8 }, "light", "0.8"],
    [{ theme: "dark" as const, scale: 1.4 }, "dark", "1.4"],
    [{ theme: "dark" as const, scale: 1.33 }, "dark", "1.35"],
    [{ theme: "purple" as never, scale: 9 }, "dark", "1.4"],
  ])("%o gives data-theme %s and zoom %s", (prefs, theme, zoom) => {
    const root = new Root();
    root.style.setProperty("zoom", "1.2");
    applyAppearance(root, appearanceOf(prefs));
    expect(root.attributes.get("data-theme")).toBe(theme);
    expect(root.properties.get("zoom")).toBe(zoom);
    expect(currentAppearance()).toEqual(appearanceOf(prefs));
  });
});

describe("waveform colours from the theme", () => {
  it("reads the theme's variables and keeps the dark ones where a variable is missing", () => {
    const light: Record<string, string> = { "--wave-played": " #3d6fe0", "--wave-rest": "#a3abb6 ", "--wave-head": "" };
    expect(waveColorsFrom((name) => light[name] ?? "")).toEqual({ played: "#3d6fe0", rest: "#a3abb6", head: waveColors.head });
  });
});

describe("pointer positions under a zoomed root", () => {
  it.each([
    ["no zoom", 1200, 1200, 1, 1],
    ["boxes measured in zoomed pixels (WebKitGTK 2.4x)", 1200, 857.14, 1.4, 1.4],
    ["boxes measured in zoomed pixels, small", 860, 1075, 0.8, 0.8],
    ["boxes measured in window pixels (newer engines)", 1200, 1200, 1.4, 1],
    ["a root box of no width", 1200, 0, 1.4, 1],
  ])("%s", (_name, windowWidth, rootWidth, zoom, scale) => {
    expect(eventScaleOf(windowWidth, rootWidth, zoom)).toBe(scale);
  });

  it("a click at 140 % seeks where it landed on the waveform", () => {
    // Seen in the web view at 140 %: a box at 652 (zoomed pixels) 191 wide, the click at 1100 window pixels.
    const seeks: number[] = [];
    const event = { ctrlKey: false, metaKey: false, shiftKey: false, clientX: 1100, currentTarget: { getBoundingClientRect: () => ({ left: 652, width: 191 }) }, stopPropagation() {} };
    waveClick(event, (f) => seeks.push(f), 1.4);
    expect(seeks[0]).toBeCloseTo((1100 / 1.4 - 652) / 191, 6);
  });
});
