// The player bar's markup in its states, and the rules it shows and writes with.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { buildSound } from "../../src/api/records";
import { defaultUserData } from "../../src/stored/userData";
import type { AccountRecord, PlayPrefs, PreviewState, UserData } from "../../src/types";
import { noDownloadActions, noLibraryActions, noPreviewActions } from "../../src/views/actions/soundActions";
import PlayerBar from "../../src/views/player/PlayerBar";
import { bpmRange, clockText, pitchRange, playerState, positionOf, wholeIn, withPlayPrefs } from "../../src/views/player/playerRules";
import { ViewStore } from "../../src/views/state/ViewStore";
import type { ViewAction } from "../../src/views/state/viewState";
import { ViewContext, type ViewServices } from "../../src/views/ViewContext";
import { sessionWithData } from "../support/session";

const me: AccountRecord = { announcements: [], app: { latest: "", updateUrl: "" }, email: "ana@example.com", name: "Ana", watermark: false, plan: { active: true, name: "Pro", expiresAt: null } };
const sound = (id: string) => buildSound({ id, packId: 4, packName: "Midnight Trap", name: `Dark Keys ${id}`, type: "loop", bpm: 90, duration: 8, labels: [] })!;
const list = ["1", "2", "3"].map(sound);
const preview = (id: string, playing: boolean, loading = false, position = 2, length = 8): PreviewState => ({ id, playing, loading, position, length, bpm: 90 });

async function render(actions: ViewAction[], play: Partial<PlayPrefs> = {}) {
  const data: UserData = { ...defaultUserData() };
  data.prefs = { ...data.prefs, autoplay: true, play: { ...data.prefs.play, ...play } };
  const session = await sessionWithData(me, data);
  const store = new ViewStore(me, null, () => {});
  for (const action of actions) store.dispatch(action);
  const services = { store, session, actions: { ...noPreviewActions, ...noDownloadActions, ...noLibraryActions } } as unknown as ViewServices;
  const html = renderToStaticMarkup(createElement(ViewContext.Provider, { value: services }, createElement(PlayerBar)));
  session.close();
  return html;
}

const attr = (html: string, role: string, name: string) => new RegExp(`<[^>]*data-role="${role}"[^>]*>`).exec(html)?.[0].match(new RegExp(`${name}="([^"]*)"`))?.[1];
const has = (html: string, role: string, name: string) => new RegExp(`<[^>]*data-role="${role}"[^>]*\\s${name}=""`).test(html);

describe("the player bar", () => {
  test("playing the middle row of the list, synced to the host", async () => {
    const html = await render(
      [
        { type: "shownList", sounds: list },
        { type: "nowPlaying", sound: list[1]! },
        { type: "previewState", state: preview("2", true) },
        { type: "hostInfo", info: { valid: true, playing: true, bpm: 124, standalone: false } },
        { type: "volume", volume: 0.5 },
      ],
      { sync: true, key: "Am", matchKey: true, pitch: 3, loop: true }
    );
    expect([attr(html, "player-bar", "data-state"), attr(html, "player-bar", "data-sound-id")]).toEqual(["playing", "2"]);
    expect(html).toContain("Dark Keys 2");
    expect(html).toContain("Midnight Trap");
    expect(html).toContain("Host 124.00 BPM");
    expect(html).not.toContain('data-role="play-bpm"');
    expect(html).toContain('style="width:25.00%"');
    expect(attr(html, "player-toggle", "aria-label")).toBe("Stop");
    expect([has(html, "player-prev", "disabled"), has(html, "player-next", "disabled")]).toEqual([false, false]);
    expect([has(html, "play-sync", "checked"), has(html, "play-match-key", "checked"), has(html, "play-loop", "checked"), has(html, "autoplay", "checked")]).toEqual([true, true, true, true]);
    expect(attr(html, "play-pitch", "value")).toBe("+3");
    expect(html).toMatch(/<option value="Am" selected="">Am<\/option>/);
    expect(attr(html, "volume", "value")).toBe("0.5");
  });

  test.each<[string, ViewAction[], string, boolean, boolean]>([
    ["nothing played yet", [], "idle", true, true],
    ["loading the first row", [{ type: "shownList", sounds: list }, { type: "nowPlaying", sound: list[0]! }, { type: "previewState", state: preview("1", false, true, 0, 0) }], "loading", true, false],
    ["the last row ended", [{ type: "shownList", sounds: list }, { type: "nowPlaying", sound: list[2]! }, { type: "previewState", state: preview("3", false, false, 8) }], "idle", false, true],
    ["another sound's state", [{ type: "nowPlaying", sound: list[0]! }, { type: "previewState", state: preview("9", true) }], "idle", true, true],
  ])("%s", async (_name, actions, state, prevDisabled, nextDisabled) => {
    const html = await render(actions);
    expect(attr(html, "player-bar", "data-state")).toBe(state);
    expect([has(html, "player-prev", "disabled"), has(html, "player-next", "disabled")]).toEqual([prevDisabled, nextDisabled]);
  });

  test("without sync the tempo field is there, off; without a sound the toggle is off", async () => {
    const html = await render([{ type: "hostInfo", info: { valid: true, playing: true, bpm: 124, standalone: false } }]);
    expect(attr(html, "play-bpm", "value")).toBe(String(defaultUserData().prefs.play.bpm));
    expect(has(html, "play-bpm", "disabled")).toBe(true);
    expect(has(html, "player-toggle", "disabled")).toBe(true);
    expect(html).not.toContain("124.00 BPM");
  });

  test("synced without a host tempo, the tempo field is used", async () => {
    const html = await render([{ type: "hostInfo", info: { valid: false, playing: false, bpm: 0, standalone: true } }], { sync: true, bpm: 96 });
    expect(attr(html, "play-bpm", "value")).toBe("96");
    expect(has(html, "play-bpm", "disabled")).toBe(false);
  });
});

describe("the player's rules", () => {
  test.each([
    ["120", bpmRange, 120],
    ["12", bpmRange, 40],
    ["999", bpmRange, 300],
    [" 300 ", bpmRange, 300],
    ["", bpmRange, null],
    ["12.5", bpmRange, null],
    ["abc", bpmRange, null],
    ["-3", pitchRange, -3],
    ["+4", pitchRange, 4],
    ["-20", pitchRange, -12],
    ["-", pitchRange, null],
  ])("%j within %j is %j", (text, range, value) => {
    expect(wholeIn(text, range)).toBe(value);
  });

  test.each([
    [0, "0:00"],
    [7.9, "0:07"],
    [65, "1:05"],
    [Number.NaN, "0:00"],
  ])("%d s reads %s", (seconds, text) => {
    expect(clockText(seconds)).toBe(text);
  });

  test.each([
    [preview("2", true, false, 2, 8), "playing", 0.25],
    [preview("2", false, true, 0, 0), "loading", 0],
    [preview("2", false, false, 9, 8), "idle", 1],
    [preview("1", true), "idle", 0],
  ])("%j is %s at %d", (state, mode, at) => {
    expect(playerState(list[1]!, state)).toBe(mode);
    expect(positionOf(list[1]!, state)).toBe(at);
  });

  test("a play option changes only itself", () => {
    const data = defaultUserData();
    const next = withPlayPrefs(data, { pitch: -2 });
    expect(next.prefs.play).toEqual({ ...data.prefs.play, pitch: -2 });
    expect(next.prefs.autoplay).toBe(data.prefs.autoplay);
    expect(next.likes).toBe(data.likes);
  });
});
