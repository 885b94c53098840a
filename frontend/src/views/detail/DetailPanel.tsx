// The selected sound's panel: its cover (a drag source), name, pack, play and waveform, the download,
// like and menu buttons, chips, facts, the drag hint, and similar sounds as rows.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { client } from "../../api/client";
import { copyLabel, dragHint } from "../../browse/dragCopy";
import { playOptionsFor } from "../../browse/playOptions";
import { repairFilters } from "../../stored/windowPlace";
import type { HostInfo, Sound } from "../../types";
import { isLiked } from "../library/libraryRecords";
import ListMenu from "../list/ListMenu";
import RowCover from "../list/RowCover";
import { rowState } from "../list/rowState";
import SoundRow from "../list/SoundRow";
import { bpmText, categoryParts, formatText, keyText, lengthText, sizeText, typeText } from "../list/soundTexts";
import { useRowHandlers } from "../list/useRowHandlers";
import type { ViewStore } from "../state/ViewStore";
import { useServices, useUserData, useViewState } from "../ViewContext";
import Waveform from "../waveform/Waveform";
import { playedFraction } from "../waveform/peaks";
import { SimilarSounds } from "./similarSounds";
import "./detail.css";

const noHost: HostInfo = { valid: false, playing: false, bpm: 0, standalone: true };

// One memory of similar sounds per view: it outlives the panel, which goes with views that have none.
const finders = new WeakMap<ViewStore, SimilarSounds>();
function finderFor(store: ViewStore): SimilarSounds {
  let finder = finders.get(store);
  if (finder === undefined) {
    finder = new SimilarSounds({ similar: (id) => client.similar(id), samples: (query) => client.samples(query) });
    finders.set(store, finder);
  }
  return finder;
}

interface Scrolled {
  closest(selector: string): { scrollTop: number } | null;
}

// Another sound's details start at the top: the panel scrolls as one, and a click on a similar sound
// far down would otherwise show the new sound from the middle.
export function scrollPanelToTop(element: Scrolled | null) {
  const panel = element?.closest(".detail-panel");
  if (panel) panel.scrollTop = 0;
}

function useSimilar(finder: SimilarSounds, sound: Sound): Sound[] | null {
  const [found, setFound] = useState<{ id: string; sounds: Sound[] } | null>(null);
  useEffect(() => {
    let live = true;
    finder.find(sound).then(
      (sounds) => live && setFound({ id: sound.id, sounds }),
      () => live && setFound({ id: sound.id, sounds: [] })
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [finder, sound.id]);
  if (found?.id === sound.id) return found.sounds;
  return finder.known(sound.id) ?? null;
}

function downloadText(downloaded: boolean, progress: number | undefined): string {
  if (downloaded) return "Show file";
  if (progress === undefined) return "Download";
  return progress < 0 ? "Downloading…" : `${Math.round(progress * 100)}%`;
}

export function SoundDetail({ sound, finder }: { sound: Sound; finder: SimilarSounds }) {
  const services = useServices();
  const { store, actions } = services;
  const state = useViewState();
  const data = useUserData();
  const top = useRef<HTMLDivElement>(null);
  // Mounted once per sound (the panel keys it by id).
  useLayoutEffect(() => scrollPanelToTop(top.current), []);
  const similar = useSimilar(finder, sound);
  const rows = useRowHandlers(services, similar ?? []);
  const hero = useRowHandlers(services, state.shownList);
  const liked = useMemo(() => new Set(data.likes.map((s) => s.id)), [data.likes]);
  const chosen = useMemo(() => new Set(state.chosen), [state.chosen]);

  const id = sound.id;
  const downloaded = state.downloaded.has(id);
  const progress = state.progress[id];
  const previewed = state.preview.id === id && (state.preview.playing || state.preview.loading);
  const fraction = previewed ? playedFraction(state.preview, id) : null;
  const label = copyLabel(playOptionsFor(sound, data.prefs.play, state.hostInfo ?? noHost), sound.key);
  const hint = dragHint({ label, downloaded, progress, autoDownloadWithPlan: data.prefs.autoDownload && state.me.plan.active });
  const openPack = () => store.dispatch({ type: "open", entry: { view: { kind: "pack", packId: sound.packId }, filters: repairFilters(undefined) } });
  const heroPress = (event: React.PointerEvent) => hero.handlers.pointerDown(sound, event);
  const facts: [string, string][] = [
    ["Type", typeText(sound)],
    ["Key", keyText(sound)],
    ["BPM", bpmText(sound)],
    ["Length", lengthText(sound.duration)],
    ["Format", formatText(sound)],
    ["Size", sizeText(sound.size)],
  ];

  return (
    <div className="sound-detail" data-role="detail-panel" data-sound-id={id} ref={top}>
      <div className="detail-hero" data-role="detail-hero" draggable={false} onDragStart={(e) => e.preventDefault()} onPointerDown={heroPress} title="Drag into your DAW">
        <RowCover url={services.coverUrl(sound.packId)} packName={sound.packName} className="detail-cover" />
      </div>
      <h2 className="detail-name" title={sound.name}>{sound.name}</h2>
      <button type="button" className="detail-pack" data-role="detail-pack" onClick={openPack}>{sound.packName}</button>
      {sound.category !== "" && <p className="detail-category">{sound.category}</p>}
      <div className="detail-play-row">
        <button type="button" className={previewed ? "detail-play playing" : "detail-play"} data-role="detail-play" aria-label={previewed ? "Stop" : "Play"} onClick={() => actions.togglePlay(sound, state.shownList)}>
          {previewed ? "■" : "▶"}
        </button>
        <div className="detail-wave">
          <Waveform peaks={sound.peaks} fraction={fraction} height={44} onSeek={(f) => actions.seek(sound, f, state.shownList)} />
        </div>
      </div>
      <div className="detail-actions">
        <button type="button" className="primary-action" data-role="detail-download" disabled={!downloaded && progress !== undefined} onClick={() => (downloaded ? actions.reveal(sound) : actions.download(sound))}>
          {downloadText(downloaded, progress)}
        </button>
        <button type="button" className={isLiked(data, id) ? "detail-button liked" : "detail-button"} data-role="detail-like" aria-pressed={isLiked(data, id)} onClick={() => actions.toggleLike(sound)}>
          {isLiked(data, id) ? "Liked" : "Like"}
        </button>
        <button type="button" className="detail-button" data-role="detail-edit" onClick={() => actions.edit(sound)}>Edit</button>
        <button type="button" className="detail-button more" data-role="detail-more" aria-label="More" aria-haspopup="menu" onClick={(e) => rows.handlers.menu(sound, e.currentTarget)}>⋮</button>
      </div>
      {(sound.category !== "" || sound.labels.length > 0) && (
        <div className="detail-chips">
          {categoryParts(sound.category).map((part) => <span key={`c:${part}`} className="chip">{part}</span>)}
          {sound.labels.map((labelText) => <span key={`l:${labelText}`} className="chip label">#{labelText}</span>)}
        </div>
      )}
      <dl className="detail-facts">
        {facts.map(([name, value]) => (
          <div key={name} className="fact"><dt>{name}</dt><dd>{value}</dd></div>
        ))}
      </dl>
      <div className="drag-hint" data-role="drag-hint" draggable={false} onDragStart={(e) => e.preventDefault()} onPointerDown={heroPress}>
        <span className="grip" aria-hidden="true">⠿</span>
        <span>{hint}</span>
      </div>
      <h3 className="detail-heading">Similar sounds</h3>
      {similar === null ? (
        <p className="muted detail-note">Finding similar sounds…</p>
      ) : similar.length === 0 ? (
        <p className="muted detail-note">No similar sounds found.</p>
      ) : (
        <div className="similar-rows" data-role="similar">
          {similar.map((s) => (
            <SoundRow key={s.id} sound={s} coverUrl={services.coverUrl(s.packId)} handlers={rows.handlers} {...rowState(state, chosen, liked, s)} />
          ))}
        </div>
      )}
      {rows.menu && <ListMenu menu={rows.menu} close={rows.closeMenu} />}
    </div>
  );
}

export default function DetailPanel({ finder }: { finder?: SimilarSounds }) {
  const { store } = useServices();
  const { selected } = useViewState();
  if (selected === null) return <p className="muted">Select a sound to see its details.</p>;
  return <SoundDetail key={selected.id} sound={selected} finder={finder ?? finderFor(store)} />;
}
