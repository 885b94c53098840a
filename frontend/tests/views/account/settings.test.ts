// The settings dialog's markup: every control with its hook, the twelve shortcuts, the credit.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import type { Theme } from "../../../src/types";
import { SettingsView } from "../../../src/views/account/SettingsDialog";
import { shortcuts } from "../../../src/views/account/settingsTexts";

const prefs: { theme: Theme; scale: number; autoplay: boolean; autoDownload: boolean } = { theme: "dark", scale: 1.25, autoplay: true, autoDownload: false };
const render = (changes: Partial<typeof prefs> = {}) =>
  renderToStaticMarkup(createElement(SettingsView, { prefs: { ...prefs, ...changes }, appVersion: "0.4.0", onChange() {} }));

describe("the settings dialog", () => {
  test("the twelve shortcut rows in their order", () => {
    expect(shortcuts.map((s) => s.keys)).toEqual([
      "↑ / ↓", "Space", "Enter", "← / →", "L", "D", "E", "Ctrl + click / Shift + click", "Ctrl + A", "Ctrl + F  or  /", "Esc", "?",
    ]);
    expect(shortcuts.every((s) => s.does.length > 0)).toBe(true);
    expect(render().match(/data-role="shortcut"/g)).toHaveLength(12);
  });

  test("the controls and their texts", () => {
    const html = render();
    for (const hook of ["theme-dark", "theme-light", "zoom", "setting-autoplay", "setting-auto-download", "about"]) expect(html).toContain(`data-role="${hook}"`);
    for (const text of ["Dark", "Light", "Play the next sound automatically", "Download sounds when I preview them", "So they drag straight into your DAW. Needs a plan."])
      expect(html).toContain(text);
    expect(html.match(/<option /g)).toHaveLength(13);
    expect(html).toContain('<option value="80">80 %</option>');
    expect(html).toContain('<option value="140">140 %</option>');
  });

  test.each([
    [{}, 'data-role="theme-dark" aria-pressed="true"', "125"],
    [{ theme: "light" as const, scale: 0.8 }, 'data-role="theme-light" aria-pressed="true"', "80"],
    [{ scale: 7 }, 'data-role="theme-dark" aria-pressed="true"', "140"],
  ])("%j shows the chosen theme and size", (changes, pressed, size) => {
    const html = render(changes);
    expect(html).toContain(pressed);
    expect(html).toMatch(new RegExp(`<option value="${size}" selected=""`));
  });

  test("the About line credits the built-in piano's samples", () => {
    const about = /data-role="about"[^>]*>(.*?)<\/p>/.exec(render())![1]!;
    for (const part of ["Salamander Grand Piano V3", "Alexander Holm", "CC BY 3.0", "Velmoranth 0.4.0"]) expect(about).toContain(part);
  });
});
