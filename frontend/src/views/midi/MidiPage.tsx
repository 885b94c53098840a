import { useEffect, useMemo, useRef, useSyncExternalStore, type PointerEvent } from "react";
import { client } from "../../api/client";
import { systemClock } from "../../stored/clock";
import type { MidiItem, MidiNote } from "../../types";
import ProgressRing from "../list/ProgressRing";
import { PressDrag } from "../list/pressDrag";
import { noHost } from "../preview/PreviewController";
import { queryLimit } from "../state/viewState";
import { useServices, useUserData, useViewState } from "../ViewContext";
import { clipTempo } from "./midiClip";
import { MidiController } from "./MidiController";
import { midiDeps } from "./midiDeps";
import { filterMidi, midiFolders } from "./midiList";
import { midiNoteName } from "./midiNoteNames";
import {
  limitedAfterText,
  limitedText,
  loopLabel,
  midiCountText,
  midiUpgradeReason,
  noMidiFilesText,
  noMidiMatchText,
} from "./midiTexts";
import PianoRoll from "./PianoRoll";
import { noteSpan, rollLengthBeats, rollRange, rollTitle } from "./pianoRollRules";
import "./midi.css";

function ItemRow({ item, controller, playing, selected }: { item: MidiItem; controller: MidiController; playing: boolean; selected: boolean }) {
  const state = useViewState();
  const press = useRef(new PressDrag());
  const progress = state.progress[item.id];
  const downloaded = state.downloaded.has(item.id);
  const down = (e: PointerEvent) => press.current.down(e.clientX, e.clientY, e.button);
  const move = (e: PointerEvent) => {
    if (press.current.move(e.clientX, e.clientY, e.buttons)) controller.drag(item);
  };
  const facts = [item.key ?? "", item.bpm !== null && item.bpm > 0 ? `${item.bpm} BPM` : "", item.bars > 0 ? `${item.bars} ${item.bars === 1 ? "bar" : "bars"}` : ""].filter(Boolean);
  return (
    <li
      className={["midi-item", playing ? "playing" : "", selected ? "selected" : ""].filter(Boolean).join(" ")}
      data-role="midi-item"
      data-midi-id={item.id}
      data-playing={playing ? "1" : undefined}
      data-selected={selected ? "1" : undefined}
      onPointerDown={down}
      onPointerMove={move}
      onPointerUp={() => press.current.up()}
      onPointerCancel={() => press.current.up()}
      onClick={() => {
        if (!press.current.takeClickAfterDrag()) controller.toggle(item);
      }}
    >
      <span className="midi-play" aria-hidden="true">{playing ? "■" : "▶"}</span>
      <span className="midi-name" title={item.name}>{item.name}</span>
      <span className="midi-folder">{item.folder}</span>
      <span className="midi-facts">{facts.join(" · ")}</span>
      <span className="midi-range">{item.noteCount > 0 ? `${midiNoteName(item.lowNote)}–${midiNoteName(item.highNote)}` : ""}</span>
      <span className="midi-action">
        {progress !== undefined ? (
          <ProgressRing progress={progress} />
        ) : downloaded ? (
          <span className="midi-done" title="Downloaded" aria-label="Downloaded">✓</span>
        ) : (
          <button
            type="button"
            className="icon-button"
            data-role="midi-download"
            aria-label="Download"
            title="Download"
            onPointerDown={(e) => e.stopPropagation()}
            onClick={(e) => {
              e.stopPropagation();
              controller.download(item, false);
            }}
          >
            ↓
          </button>
        )}
      </span>
    </li>
  );
}

const noNotes: MidiNote[] = [];

function Roll({ controller, item }: { controller: MidiController; item: MidiItem | null }) {
  const page = useSyncExternalStore(controller.subscribe, controller.snapshot, controller.snapshot);
  const { actions } = useServices();
  const { hostInfo } = useViewState();
  const play = useUserData().prefs.play;
  const answer = item === null ? null : controller.notesOf(item.id);
  const notes = answer?.notes ?? noNotes;
  const range = useMemo(() => rollRange(notes), [notes]);
  const lengthBeats = useMemo(() => rollLengthBeats(notes, answer?.ppq ?? 0), [notes, answer]);
  const playing = item !== null && page.playingId === item.id;
  const clock = useMemo(
    () => ({ playing, loop: page.loop, beat: page.beat, bpm: page.bpm, polledAt: page.polledAt }),
    [playing, page.loop, page.beat, page.bpm, page.polledAt]
  );
  const fileBpm = item?.bpm ?? answer?.bpm ?? null;
  const tempo = playing ? page.bpm : item !== null && answer !== null ? clipTempo(item, answer, play, hostInfo ?? noHost) : 0;
  const title = item === null || answer === null ? "" : rollTitle(item, fileBpm, tempo, lengthBeats, noteSpan(notes));
  return (
    <div className="midi-roll">
      <div className="midi-roll-head">
        <span className="midi-roll-name">{item?.name ?? ""}</span>
        <span className="midi-roll-title" data-role="piano-roll-title">{title}</span>
      </div>
      <div className="midi-roll-frame">
        <PianoRoll notes={notes} ppq={answer?.ppq ?? 0} range={range} lengthBeats={lengthBeats} clock={clock} />
      </div>
      {answer?.limited === true && (
        <p className="midi-limited" data-role="midi-limited">
          {limitedText(answer.limitBeats)}{" "}
          <button type="button" className="link" data-role="midi-upgrade" onClick={() => actions.openPlans(midiUpgradeReason)}>
            Upgrade
          </button>{" "}
          {limitedAfterText}
        </p>
      )}
    </div>
  );
}

export default function MidiPage({ packId }: { packId: number }) {
  const { store, session } = useServices();
  const view = useViewState();
  const controller = useMemo(() => new MidiController(packId, midiDeps(client, store, session, systemClock)), [packId, store, session]);
  useEffect(() => {
    controller.start();
    return () => controller.stop();
  }, [controller]);
  const page = useSyncExternalStore(controller.subscribe, controller.snapshot, controller.snapshot);
  const items = page.items ?? [];
  const folders = midiFolders(items);
  const folder = folders.includes(page.folder) ? page.folder : "";
  const shown = filterMidi(items, folder, view.query);
  const selected = items.find((item) => item.id === page.selectedId) ?? null;
  const packName = items[0]?.packName ?? view.packChoices.find((p) => p.id === packId)?.name ?? "";
  return (
    <section className="midi-page" data-role="midi-page" data-pack-id={packId}>
      <header className="view-head midi-head">
        <h1>{packName !== "" ? `${packName} · MIDI` : "MIDI"}</h1>
        <span className="midi-count" data-role="midi-count">{page.items === null ? "" : midiCountText(shown.length)}</span>
      </header>
      <div className="midi-toolbar">
        <input
          className="midi-search"
          type="search"
          data-role="midi-search"
          maxLength={queryLimit}
          placeholder="Search MIDI"
          value={view.query}
          onChange={(e) => store.dispatch({ type: "query", text: e.target.value })}
        />
        {folders.length > 0 && (
          <div className="tab-row midi-folders" role="tablist">
            {["", ...folders].map((f) => (
              <button key={f} type="button" role="tab" data-role="midi-folder" data-folder={f} aria-selected={f === folder} onClick={() => controller.setFolder(f)}>
                {f === "" ? "All" : f}
              </button>
            ))}
          </div>
        )}
        <button type="button" className={page.loop ? "secondary small midi-loop on" : "secondary small midi-loop"} data-role="midi-loop" aria-pressed={page.loop} onClick={() => controller.toggleLoop()}>
          {loopLabel}
        </button>
      </div>
      <Roll controller={controller} item={selected} />
      <p className="midi-error" data-role="midi-error" role="alert">{page.error ?? ""}</p>
      {page.loadError !== null ? (
        <div className="load-error">
          <p>{page.loadError}</p>
          <button type="button" className="secondary small" onClick={() => controller.load()}>
            Try again
          </button>
        </div>
      ) : page.items === null ? (
        <ul className="midi-items">{Array.from({ length: 6 }, (_, i) => <li className="midi-item ghost" key={i} />)}</ul>
      ) : shown.length === 0 ? (
        <p className="empty">{items.length === 0 ? noMidiFilesText : noMidiMatchText}</p>
      ) : (
        <ul className="midi-items">
          {shown.map((item) => (
            <ItemRow key={item.id} item={item} controller={controller} playing={page.playingId === item.id} selected={page.selectedId === item.id} />
          ))}
        </ul>
      )}
    </section>
  );
}
