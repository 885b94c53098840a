// The bar at the bottom: the sound now playing, its transport and position, the volume and the
// options every preview plays with.
import { useState, type MouseEvent } from "react";
import { KEY_NAMES } from "../../browse/keys";
import { fireAndForget } from "../../native/fireAndForget";
import * as native from "../../native/wrapper";
import { repairFilters } from "../../stored/windowPlace";
import type { PlayPrefs, UserData } from "../../types";
import { eventScale } from "../account/appearance";
import { neighbour } from "../preview/neighbours";
import { useServices, useUserData, useViewState, type ViewServices } from "../ViewContext";
import { bpmRange, clockText, pitchRange, pitchText, playerState, positionOf, wholeIn, withPlayPrefs } from "./playerRules";
import "./player.css";

// Drawn, not typed: the symbol fonts of the web view lack the transport signs.
const icons = {
  previous: "M3 2h2v12H3zM14 2v12L6 8z",
  next: "M11 2h2v12h-2zM2 2v12l8-6z",
  play: "M4 2v12l10-6z",
  stop: "M3 3h10v10H3z",
} as const;

function Icon({ name }: { name: keyof typeof icons }) {
  return (
    <svg className="player-icon" viewBox="0 0 16 16" width="12" height="12" aria-hidden="true" focusable="false">
      <path d={icons[name]} fill="currentColor" />
    </svg>
  );
}

function writeData(services: ViewServices, change: (data: UserData) => UserData) {
  services.session?.userData.update(change);
}

// A whole-number field that keeps what is being typed and writes it once it is a number in range.
function WholeField(props: { role: string; label: string; value: number; range: { min: number; max: number }; disabled?: boolean; onValue(n: number): void; show?(n: number): string }) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft ?? (props.show ?? String)(props.value);
  return (
    <input
      className="player-number"
      data-role={props.role}
      aria-label={props.label}
      title={props.label}
      inputMode="numeric"
      value={shown}
      disabled={props.disabled}
      onChange={(e) => {
        setDraft(e.target.value);
        const n = wholeIn(e.target.value, { min: -9999, max: 9999 });
        if (n !== null && n >= props.range.min && n <= props.range.max) props.onValue(n);
      }}
      onBlur={() => {
        const n = draft === null ? null : wholeIn(draft, props.range);
        if (n !== null && n !== props.value) props.onValue(n);
        setDraft(null);
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter") e.currentTarget.blur();
        if (e.key === "ArrowUp" || e.key === "ArrowDown") {
          e.preventDefault();
          const n = Math.min(props.range.max, Math.max(props.range.min, props.value + (e.key === "ArrowUp" ? 1 : -1)));
          setDraft(null);
          props.onValue(n);
        }
      }}
    />
  );
}

function Check(props: { role: string; label: string; title: string; checked: boolean; onChange(on: boolean): void }) {
  return (
    <label className="player-check" title={props.title}>
      <input type="checkbox" data-role={props.role} checked={props.checked} onChange={(e) => props.onChange(e.target.checked)} />
      <span>{props.label}</span>
    </label>
  );
}

function PlayOptions() {
  const services = useServices();
  const { hostInfo } = useViewState();
  const data = useUserData();
  const play = data.prefs.play;
  const set = (change: Partial<PlayPrefs>) => writeData(services, (d) => withPlayPrefs(d, change));
  const hostTempo = play.sync && hostInfo !== null && hostInfo.valid && hostInfo.bpm > 0 ? hostInfo.bpm : null;
  return (
    <div className="player-options" role="group" aria-label="Play options">
      <Check role="play-sync" label="Sync" title="Play at the host's tempo (or the BPM here when there is no host tempo)" checked={play.sync} onChange={(sync) => set({ sync })} />
      {hostTempo !== null ? (
        <span className="player-host" data-role="host-tempo" title="The host's tempo">
          Host {hostTempo.toFixed(2)} BPM
        </span>
      ) : (
        <span className="player-field">
          <WholeField role="play-bpm" label="Tempo (BPM)" value={play.bpm} range={bpmRange} disabled={!play.sync} onValue={(bpm) => set({ bpm })} />
          <span className="player-unit">BPM</span>
        </span>
      )}
      <select className="player-select" data-role="play-key" aria-label="Key" title="Key to match" value={play.key} onChange={(e) => set({ key: e.target.value })}>
        <option value="">No key</option>
        {KEY_NAMES.map((k) => (
          <option key={k} value={k}>
            {k}
          </option>
        ))}
      </select>
      <Check role="play-match-key" label="Match key" title="Transpose each sound to the key chosen here" checked={play.matchKey} onChange={(matchKey) => set({ matchKey })} />
      <span className="player-field">
        <WholeField role="play-pitch" label="Pitch (semitones)" value={play.pitch} range={pitchRange} onValue={(pitch) => set({ pitch })} show={pitchText} />
        <span className="player-unit">st</span>
      </span>
      <Check role="play-loop" label="Loop" title="Loop every preview" checked={play.loop} onChange={(loop) => set({ loop })} />
      <Check
        role="autoplay"
        label="Autoplay"
        title="Play the next sound when one ends"
        checked={data.prefs.autoplay}
        onChange={(autoplay) => writeData(services, (d) => ({ ...d, prefs: { ...d.prefs, autoplay } }))}
      />
    </div>
  );
}

export default function PlayerBar() {
  const services = useServices();
  const { store, actions } = services;
  const state = useViewState();
  const sound = state.nowPlaying;
  const list = state.shownList;
  const mode = playerState(sound, state.preview);
  const previous = sound === null ? null : neighbour(list, sound.id, -1);
  const next = sound === null ? null : neighbour(list, sound.id, 1);
  const at = positionOf(sound, state.preview);
  const length = sound !== null && state.preview.id === sound.id && state.preview.length > 0 ? state.preview.length : (sound?.duration ?? 0);
  const go = (target: typeof sound) => {
    if (target === null) return;
    store.dispatch({ type: "select", sound: target });
    actions.playFromStart(target, list);
  };
  const seekAt = (e: MouseEvent<HTMLDivElement>) => {
    if (sound === null) return;
    const box = e.currentTarget.getBoundingClientRect();
    if (box.width <= 0) return;
    actions.seek(sound, Math.min(0.999, Math.max(0, (e.clientX / eventScale() - box.left) / box.width)), list);
  };
  const setVolume = (volume: number) => {
    store.dispatch({ type: "volume", volume });
    fireAndForget("setVolume", native.setVolume(volume));
  };
  return (
    <div className="player" data-role="player-bar" data-state={mode} data-sound-id={sound?.id ?? ""}>
      <div className="player-now">
        {sound === null ? (
          <span className="player-name muted">Nothing playing</span>
        ) : (
          <>
            <span className="player-name" title={sound.name}>
              {sound.name}
            </span>
            <button
              type="button"
              className="player-pack"
              title={`Open ${sound.packName}`}
              onClick={() => store.dispatch({ type: "open", entry: { view: { kind: "pack", packId: sound.packId }, filters: repairFilters(undefined) } })}
            >
              {sound.packName}
            </button>
          </>
        )}
      </div>
      <div className="player-transport">
        <button type="button" className="player-button" data-role="player-prev" aria-label="Previous sound" title="Previous sound" disabled={previous === null} onClick={() => go(previous)}>
          <Icon name="previous" />
        </button>
        <button
          type="button"
          className={mode === "idle" ? "player-button player-toggle" : "player-button player-toggle on"}
          data-role="player-toggle"
          aria-label={mode === "idle" ? "Play" : "Stop"}
          title={mode === "idle" ? "Play" : "Stop"}
          disabled={sound === null}
          onClick={() => sound !== null && actions.togglePlay(sound, list)}
        >
          <Icon name={mode === "idle" ? "play" : "stop"} />
        </button>
        <button type="button" className="player-button" data-role="player-next" aria-label="Next sound" title="Next sound" disabled={next === null} onClick={() => go(next)}>
          <Icon name="next" />
        </button>
      </div>
      <div className="player-position">
        <span className="player-time">{clockText(at * length)}</span>
        <div
          className={mode === "loading" ? "player-track loading" : "player-track"}
          data-role="player-position"
          role="slider"
          aria-label="Position"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(at * 100)}
          onClick={seekAt}
        >
          <div className="player-fill" style={{ width: `${(at * 100).toFixed(2)}%` }} />
        </div>
        <span className="player-time">{clockText(length)}</span>
      </div>
      <PlayOptions />
      <label className="player-volume" title="Preview volume">
        <span aria-hidden="true">Vol</span>
        <input type="range" data-role="volume" aria-label="Volume" min={0} max={1} step={0.01} value={state.volume} onChange={(e) => setVolume(Number(e.target.value))} />
      </label>
    </div>
  );
}
