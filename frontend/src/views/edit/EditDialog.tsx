// "Edit “<name>”": an edited copy of a downloaded sound — cut, pitched, faded, reversed, normalised
// or matched to the project's tempo — saved by the program next to the library's sounds.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { playOptionsFor } from "../../browse/playOptions";
import * as native from "../../native/wrapper";
import { defaultPrefs } from "../../stored/userDataRepair";
import type { HostInfo, Sound } from "../../types";
import Dialog from "../dialogs/Dialog";
import { useServices, useUserData, useViewState } from "../ViewContext";
import { EditController, type EditStatus } from "./editController";
import {
  canCut,
  downloadFirstText,
  editLength,
  editNote,
  fadeInRange,
  fadeOutRange,
  moveEnd,
  moveStart,
  msText,
  pitchRange,
  savedText,
  secondStep,
  secondsText,
  semitoneText,
  showsTempoMatch,
  snapped,
  startingChoice,
  tempoMatchOf,
  tempoMatchText,
  type EditChoice,
  type TempoMatch,
} from "./editRules";
import "./edit.css";

const noHost: HostInfo = { valid: false, playing: false, bpm: 0, standalone: false };

export interface EditViewProps {
  sound: Sound;
  downloaded: boolean;
  // The download's progress (0 to 1, -1 before any value) while it runs, else undefined.
  progress: number | undefined;
  length: number;
  choice: EditChoice;
  match: TempoMatch;
  status: EditStatus;
  onChoice(choice: EditChoice): void;
  onDownload(): void;
  onSave(): void;
  onDrag(): void;
  onReveal(): void;
  onClose(): void;
}

function Slider(props: {
  role: string;
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  text: string;
  disabled?: boolean;
  onValue(value: number): void;
}) {
  return (
    <label className="edit-slider">
      <span className="edit-label">{props.label}</span>
      <input
        type="range"
        data-role={props.role}
        min={props.min}
        max={props.max}
        step={props.step}
        value={props.value}
        disabled={props.disabled}
        aria-valuetext={props.text}
        onChange={(e) => props.onValue(Number(e.target.value))}
      />
      <output className="edit-value">{props.text}</output>
    </label>
  );
}

function Check(props: { role: string; label: string; checked: boolean; onChange(on: boolean): void }) {
  return (
    <label className="edit-check">
      <input type="checkbox" data-role={props.role} checked={props.checked} onChange={(e) => props.onChange(e.target.checked)} />
      <span>{props.label}</span>
    </label>
  );
}

function DownloadFirst({ progress, onDownload }: { progress: number | undefined; onDownload(): void }) {
  const downloading = progress !== undefined;
  return (
    <div className="edit-download-first">
      <p>{downloadFirstText}</p>
      <button type="button" className="primary" data-role="edit-download" disabled={downloading} onClick={onDownload}>
        {downloading ? `Downloading… ${Math.round(Math.max(0, progress) * 100)}%` : "Download"}
      </button>
    </div>
  );
}

function Controls(props: EditViewProps) {
  const { choice, length, match, onChoice } = props;
  const set = (change: Partial<EditChoice>) => onChoice({ ...choice, ...change });
  const cut = canCut(length);
  return (
    <div className="edit-controls">
      <Slider role="edit-start" label="Start" value={choice.start} min={0} max={length} step={secondStep} text={secondsText(choice.start)}
        disabled={!cut} onValue={(v) => onChoice(moveStart(choice, v, length))} />
      <Slider role="edit-end" label="End" value={choice.end} min={0} max={length} step={secondStep} text={secondsText(choice.end)}
        disabled={!cut} onValue={(v) => onChoice(moveEnd(choice, v, length))} />
      <Slider role="edit-pitch" label="Pitch" value={choice.semitones} {...pitchRange} text={semitoneText(choice.semitones)}
        onValue={(v) => set({ semitones: snapped(v, pitchRange) })} />
      <Slider role="edit-fade-in" label="Fade in" value={choice.fadeInMs} {...fadeInRange} text={msText(choice.fadeInMs)}
        onValue={(v) => set({ fadeInMs: snapped(v, fadeInRange) })} />
      <Slider role="edit-fade-out" label="Fade out" value={choice.fadeOutMs} {...fadeOutRange} text={msText(choice.fadeOutMs)}
        onValue={(v) => set({ fadeOutMs: snapped(v, fadeOutRange) })} />
      <div className="edit-checks">
        <Check role="edit-reverse" label="Reverse" checked={choice.reverse} onChange={(reverse) => set({ reverse })} />
        <Check role="edit-normalize" label="Normalise" checked={choice.normalize} onChange={(normalize) => set({ normalize })} />
        {showsTempoMatch(match) && (
          <Check role="edit-match-tempo" label={tempoMatchText(match)} checked={choice.matchTempo} onChange={(matchTempo) => set({ matchTempo })} />
        )}
      </div>
    </div>
  );
}

function Outcome({ status, reserved, onDrag, onReveal }: Pick<EditViewProps, "status" | "onDrag" | "onReveal"> & { reserved: boolean }) {
  const { saved, error } = status;
  return (
    // Its room is kept while the controls show: the saved line does not push the dialog about.
    <div className={reserved ? "edit-outcome reserved" : "edit-outcome"}>
      {saved !== null && (
        <div className="edit-result" data-role="edit-result" data-name={saved.name} data-path={saved.path}>
          <span className="edit-saved" title={saved.path}>{savedText(saved.fileName)}</span>
          <span className="edit-result-buttons">
            <button
              type="button"
              className="secondary"
              data-role="edit-drag"
              title="Hold and drag into your DAW"
              onPointerDown={(e) => {
                if (e.button === 0) onDrag();
              }}
            >
              Drag into DAW
            </button>
            <button type="button" className="secondary" data-role="edit-reveal" onClick={onReveal}>
              Show file
            </button>
          </span>
        </div>
      )}
      {error !== null && (
        <p className="edit-error" data-role="edit-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

export function EditDialogView(props: EditViewProps) {
  const { sound, downloaded, status } = props;
  return (
    <Dialog name="edit" title={`Edit “${sound.name}”`} onClose={props.onClose}>
      <div className="edit-dialog">
        {downloaded ? (
          <>
            <Controls {...props} />
            <div className="edit-actions">
              <button type="button" className="primary" data-role="edit-save" disabled={status.saving} aria-busy={status.saving} onClick={props.onSave}>
                Save edited copy
              </button>
            </div>
          </>
        ) : (
          <DownloadFirst progress={props.progress} onDownload={props.onDownload} />
        )}
        <p className="edit-note">{editNote}</p>
        {/* The download-first road says it already. */}
        <Outcome
          status={!downloaded && status.error === downloadFirstText ? { ...status, error: null } : status}
          reserved={downloaded}
          onDrag={props.onDrag}
          onReveal={props.onReveal}
        />
      </div>
    </Dialog>
  );
}

export default function EditDialog({ sound, onClose }: { sound: Sound; onClose(): void }) {
  const services = useServices();
  const state = useViewState();
  const data = useUserData();
  const controller = useMemo(
    () =>
      new EditController(
        {
          renderSound: native.renderSound,
          dragFile: native.dragFile,
          revealFile: native.revealFile,
          notDownloaded: (id) => services.store.dispatch({ type: "notDownloaded", id }),
        },
        sound
      ),
    [services.store, sound]
  );
  useEffect(() => {
    controller.start();
    return () => controller.stop();
  }, [controller]);
  const status = useSyncExternalStore(controller.subscribe, controller.snapshot, controller.snapshot);
  const downloaded = state.downloaded.has(sound.id);
  useEffect(() => {
    if (downloaded) controller.downloadArrived();
  }, [controller, downloaded]);
  const length = editLength(sound.duration);
  const [choice, setChoice] = useState(() => startingChoice(length));
  const play = data.prefs.play ?? defaultPrefs().play;
  const match = tempoMatchOf(playOptionsFor(sound, play, state.hostInfo ?? noHost));
  return (
    <EditDialogView
      sound={sound}
      downloaded={downloaded}
      progress={state.progress[sound.id]}
      length={length}
      choice={choice}
      match={match}
      status={status}
      onChoice={setChoice}
      onDownload={() => services.actions.download(sound)}
      onSave={() => controller.save(choice, length, match)}
      onDrag={() => controller.drag()}
      onReveal={() => controller.reveal()}
      onClose={onClose}
    />
  );
}
