// "Keys & Kit": the sampler's mode, the keyboard sound on a 36-key piano, the sixteen pads and the
// kits. A press goes to the program before anything on the page changes.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { SamplerMode } from "../../types";
import type { TargetLike } from "../keys/keyAction";
import { overlays } from "../keys/keyHandler";
import { PressDrag } from "../list/pressDrag";
import { useUserData, useViewState } from "../ViewContext";
import { savedKits, type InstrumentController } from "./InstrumentController";
import { useInstrument, useInstrumentState } from "./InstrumentContext";
import {
  isBlackKey,
  keyCommand,
  keysNoteText,
  noteName,
  offText,
  padLetter,
  padNote,
  padRows,
  padsNoteText,
  pianoLetter,
  pianoNotes,
  rootNote,
} from "./instrumentKeys";
import * as texts from "./instrumentTexts";
import "./instrument.css";

const modes: { mode: SamplerMode; label: string }[] = [
  { mode: "keys", label: "Keys" },
  { mode: "kit", label: "Kit" },
  { mode: "off", label: "Off" },
];

// Pointer capture keeps the release on the element that started the note, even after a slide off it.
function pressHandlers(controller: InstrumentController, note: number) {
  const source = (e: ReactPointerEvent) => `p${e.pointerId}`;
  const up = (e: ReactPointerEvent) => controller.noteOff(source(e));
  return {
    onPointerDown: (e: ReactPointerEvent<HTMLElement>) => {
      if (e.pointerType === "mouse" && e.button !== 0) return;
      controller.noteOn(source(e), note);
      e.preventDefault();
      e.currentTarget.setPointerCapture?.(e.pointerId);
    },
    onPointerUp: up,
    onPointerCancel: up,
    onLostPointerCapture: up,
  };
}

function useComputerKeys(controller: InstrumentController) {
  useEffect(() => {
    const down = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.isComposing) return;
      const press = {
        key: e.key,
        repeat: e.repeat,
        ctrlKey: e.ctrlKey,
        metaKey: e.metaKey,
        altKey: e.altKey,
        target: e.target as TargetLike | null,
        overlay: document.querySelector(overlays) !== null,
      };
      const command = keyCommand(press, controller.mode(), controller.snapshot().octave);
      if (command === null) return;
      e.preventDefault();
      if (command.kind === "note") controller.noteOn(`k${e.code || e.key.toLowerCase()}`, command.note);
      else controller.shiftOctave(command.by);
    };
    const up = (e: KeyboardEvent) => controller.noteOff(`k${e.code || e.key.toLowerCase()}`);
    const blur = () => controller.releaseAll(0.9);
    document.addEventListener("keydown", down);
    document.addEventListener("keyup", up);
    window.addEventListener("blur", blur);
    return () => {
      document.removeEventListener("keydown", down);
      document.removeEventListener("keyup", up);
      window.removeEventListener("blur", blur);
      // Leaving the page.
      controller.releaseAll(0);
    };
  }, [controller]);
}

function Piano({ controller, octave, held }: { controller: InstrumentController; octave: number; held: ReadonlySet<number> }) {
  const notes = pianoNotes(octave);
  const whites = notes.filter((n) => !isBlackKey(n)).length;
  let whiteIndex = 0;
  return (
    <div className="piano" style={{ ["--whites" as string]: whites }} data-role="piano">
      {notes.map((note) => {
        const black = isBlackKey(note);
        // A black key sits on the line after the white keys before it.
        const at = black ? whiteIndex : whiteIndex++;
        const letter = pianoLetter(note, octave);
        return (
          <div
            key={note}
            className={["piano-key", black ? "black" : "white", note === rootNote ? "root" : ""].filter(Boolean).join(" ")}
            style={{ ["--at" as string]: at }}
            data-role="piano-key"
            data-note={note}
            data-held={held.has(note) ? "1" : undefined}
            title={noteName(note)}
            {...pressHandlers(controller, note)}
          >
            {letter !== "" && <span className="key-letter">{letter}</span>}
            {!black && note % 12 === 0 && <span className="key-name">{noteName(note)}</span>}
          </div>
        );
      })}
    </div>
  );
}

function KeysPanel({ controller }: { controller: InstrumentController }) {
  const { keyboardSound, octave, held } = useInstrumentState(controller);
  const { selected } = useViewState();
  return (
    <>
      <div className="instrument-bar">
        <span className="keyboard-sound" data-role="keyboard-sound">
          Sound: {keyboardSound === null ? "none yet" : keyboardSound.name}
          {keyboardSound?.key != null && <span className="sound-key">{keyboardSound.key}</span>}
        </span>
        <button type="button" className="bar-button instrument-use" data-role="use-selected" disabled={selected === null} onClick={() => controller.useSelected()}>
          {texts.useSoundText(selected?.name ?? null)}
        </button>
        <span className="octave-group">
          <button type="button" className="bar-button" data-role="octave-down" aria-label="Octave down" disabled={octave <= -3} onClick={() => controller.shiftOctave(-1)}>
            −
          </button>
          <span className="octave" data-role="octave" aria-label="Octave shift">
            Octave {octave > 0 ? `+${octave}` : octave}
          </span>
          <button type="button" className="bar-button" data-role="octave-up" aria-label="Octave up" disabled={octave >= 3} onClick={() => controller.shiftOctave(1)}>
            +
          </button>
        </span>
      </div>
      <Piano controller={controller} octave={octave} held={held} />
      <p className="instrument-note">{keysNoteText}</p>
    </>
  );
}

function Pad({ controller, pad, held }: { controller: InstrumentController; pad: number; held: boolean }) {
  const sound = useInstrumentState(controller).pads[pad] ?? null;
  const { selected } = useViewState();
  const keep = (e: ReactPointerEvent) => e.stopPropagation();
  return (
    <div
      className="pad"
      role="button"
      aria-label={`Pad ${pad + 1}`}
      data-role="pad"
      data-pad={pad}
      data-filled={sound !== null ? "1" : undefined}
      data-held={held ? "1" : undefined}
      {...pressHandlers(controller, padNote(pad))}
    >
      <span className="pad-head">
        <span className="pad-number">{pad + 1}</span>
        <span className="pad-sound" title={sound?.name}>{sound?.name ?? "Empty"}</span>
      </span>
      <span className="pad-foot">
        <span className="pad-key">
          {padLetter(pad)} · {noteName(padNote(pad))}
        </span>
        <span className="pad-actions">
          <button type="button" className="pad-button" data-role="pad-assign" disabled={selected === null} onPointerDown={keep} onClick={() => controller.assignSelectedToPad(pad)}>
            {sound === null ? "Add selected" : "Replace"}
          </button>
          {sound !== null && (
            <button type="button" className="pad-button" data-role="pad-clear" onPointerDown={keep} onClick={() => controller.clearPad(pad)}>
              Clear
            </button>
          )}
        </span>
      </span>
    </div>
  );
}

type Picker = "load" | "save" | "delete" | null;

function KitBar({ controller }: { controller: InstrumentController }) {
  const data = useUserData();
  const kits = savedKits(data);
  const [picker, setPicker] = useState<Picker>(null);
  const [name, setName] = useState(texts.defaultKitName);
  const press = useRef(new PressDrag());
  const toggle = (next: Picker) => setPicker((open) => (open === next ? null : next));
  return (
    <>
      <div className="instrument-bar kit-bar">
        <button type="button" className="bar-button" data-role="kit-load" disabled={kits.length === 0} aria-expanded={picker === "load"} onClick={() => toggle("load")}>
          Load a saved kit…
        </button>
        <button
          type="button"
          className="bar-button"
          data-role="kit-save"
          aria-expanded={picker === "save"}
          onClick={() => {
            setName(texts.defaultKitName);
            toggle("save");
          }}
        >
          Save kit…
        </button>
        <button
          type="button"
          className="bar-button"
          data-role="kit-drag"
          onPointerDown={(e) => {
            press.current.down(e.clientX, e.clientY, e.button);
            if (e.button === 0 && !controller.hasDownloadedPads()) controller.dragKit();
          }}
          onPointerMove={(e) => {
            if (press.current.move(e.clientX, e.clientY, e.buttons) && controller.hasDownloadedPads()) controller.dragKit();
          }}
          onPointerUp={() => press.current.up()}
        >
          Drag kit
        </button>
        <button type="button" className="bar-button" data-role="kit-delete" disabled={kits.length === 0} aria-expanded={picker === "delete"} onClick={() => toggle("delete")}>
          Delete a kit…
        </button>
      </div>
      {picker === "save" && (
        <form
          className="kit-picker"
          onSubmit={(e) => {
            e.preventDefault();
            if (controller.saveKit(name)) setPicker(null);
          }}
        >
          <input className="kit-name" data-role="kit-name" value={name} maxLength={80} autoFocus aria-label="Kit name" onChange={(e) => setName(e.target.value)} />
          <button type="submit" className="bar-button primary-ish" data-role="kit-confirm">
            Save
          </button>
        </form>
      )}
      {(picker === "load" || picker === "delete") && kits.length > 0 && (
        <div className="kit-picker" role="group" aria-label={picker === "load" ? "Load a saved kit" : "Delete a kit"}>
          {kits.map((kit) => (
            <button
              key={kit.id}
              type="button"
              className="kit-choice"
              data-role="kit-choice"
              data-kit-id={kit.id}
              onClick={() => {
                setPicker(null);
                if (picker === "load") void controller.loadKit(kit.id);
                else controller.deleteKit(kit.id);
              }}
            >
              {picker === "delete" ? `Delete “${kit.name}”` : kit.name}
              <span className="muted"> · {kit.pads.filter((p) => p !== null).length} pads</span>
            </button>
          ))}
        </div>
      )}
    </>
  );
}

function KitPanel({ controller }: { controller: InstrumentController }) {
  const { held } = useInstrumentState(controller);
  return (
    <>
      <KitBar controller={controller} />
      <div className="pads" data-role="pads">
        {padRows.map((row) =>
          row.map((pad) => <Pad key={pad} controller={controller} pad={pad} held={held.has(padNote(pad))} />)
        )}
      </div>
      <p className="instrument-note">{padsNoteText}</p>
    </>
  );
}

export default function InstrumentPage() {
  const controller = useInstrument();
  const { message } = useInstrumentState(controller);
  const { sampler } = useViewState();
  const mode: SamplerMode = sampler?.mode ?? "keys";
  useComputerKeys(controller);
  return (
    <section className="instrument" data-role="instrument" data-mode={mode}>
      <header className="view-head instrument-head">
        <div>
          <h1>Keys &amp; Kit</h1>
          <p className="section-sub">{texts.subtitleText}</p>
          <p className="instrument-message" data-role="instrument-message" aria-live="polite">
            {message ?? ""}
          </p>
        </div>
        <div className="mode-buttons" role="group" aria-label="Mode">
          {modes.map((m) => (
            <button
              key={m.mode}
              type="button"
              className="mode-button"
              data-role="sampler-mode"
              data-mode={m.mode}
              aria-pressed={mode === m.mode}
              onClick={() => controller.setMode(m.mode)}
            >
              {m.label}
            </button>
          ))}
        </div>
      </header>
      {mode === "keys" && <KeysPanel controller={controller} />}
      {mode === "kit" && <KitPanel controller={controller} />}
      {mode === "off" && <p className="instrument-off">{offText}</p>}
    </section>
  );
}
