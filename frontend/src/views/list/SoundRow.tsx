import { memo, useCallback } from "react";
import type { Sound } from "../../types";
import Waveform from "../waveform/Waveform";
import { DoneIcon, DownloadIcon, LoopIcon, OneShotIcon } from "./icons";
import ProgressRing from "./ProgressRing";
import RowCover from "./RowCover";
import { noNativeDrag, type RowHandlers } from "./rowHandlers";
import { ROW_HEIGHT } from "./rowWindow";
import type { RowState } from "./rowState";
import { bpmText, keyText, timeText, typeText } from "./soundTexts";

export interface SoundRowProps extends RowState {
  sound: Sound;
  // The row's place in a virtualised list; rows laid out in the flow leave it out.
  index?: number;
  coverUrl: string;
  waveWidth?: number;
  // The offline library's rows only play, seek and drag: its buttons would do nothing there.
  noActions?: boolean;
  handlers: RowHandlers;
}

const stop = (event: React.SyntheticEvent) => event.stopPropagation();

function DownloadButton({ sound, downloaded, progress, handlers }: Pick<SoundRowProps, "sound" | "downloaded" | "progress" | "handlers">) {
  if (downloaded)
    return (
      <button type="button" className="row-button done" data-role="row-download" title="Show file" aria-label="Show file" onClick={(e) => { stop(e); handlers.reveal(sound); }}>
        <DoneIcon />
      </button>
    );
  if (progress !== undefined)
    return (
      <button type="button" className="row-button busy" data-role="row-download" title={progress < 0 ? "Downloading…" : `${Math.round(progress * 100)}%`} aria-label="Downloading" onClick={stop}>
        <ProgressRing progress={progress} />
      </button>
    );
  return (
    <button type="button" className="row-button" data-role="row-download" title="Download" aria-label="Download" onClick={(e) => { stop(e); handlers.download(sound); }}>
      <DownloadIcon />
    </button>
  );
}

function SoundRow(props: SoundRowProps) {
  const { sound, index, playing, fraction, selected, chosen, downloaded, progress, liked, waveWidth, handlers } = props;
  const seek = useCallback((f: number) => handlers.seek(sound, f), [handlers, sound]);
  const classes = ["sound-row"];
  if (selected) classes.push("selected");
  if (chosen) classes.push("chosen");
  if (playing) classes.push("playing");
  return (
    <div
      className={classes.join(" ")}
      data-role="sound-row"
      data-sound-id={sound.id}
      data-playing={playing ? "1" : undefined}
      data-selected={selected ? "1" : undefined}
      data-chosen={chosen ? "1" : undefined}
      data-downloaded={downloaded ? "1" : undefined}
      style={index === undefined ? undefined : { top: index * ROW_HEIGHT }}
      draggable={false}
      onDragStart={noNativeDrag}
      onClick={(e) => handlers.click(sound, e)}
      onPointerDown={(e) => handlers.pointerDown(sound, e)}
    >
      <RowCover url={props.coverUrl} packName={sound.packName} />
      <span className="cell type" title={typeText(sound)} aria-label={typeText(sound)}>
        {sound.loop ? <LoopIcon /> : <OneShotIcon />}
      </span>
      <span className="cell name">
        <span className="sound-name" title={sound.name}>{sound.name}</span>
        <span className="sound-pack">{sound.packName}</span>
      </span>
      <span className="cell wave">
        <Waveform peaks={sound.peaks} fraction={fraction} width={waveWidth} height={30} onSeek={seek} />
      </span>
      <span className="cell num time">{timeText(sound.duration)}</span>
      <span className="cell num key">{keyText(sound)}</span>
      <span className="cell num bpm">{bpmText(sound)}</span>
      <span className="cell actions" onPointerDown={stop}>
        {!props.noActions && (
          <>
            <DownloadButton sound={sound} downloaded={downloaded} progress={progress} handlers={handlers} />
            <button type="button" className={liked ? "row-button liked" : "row-button"} data-role="row-like" aria-pressed={liked} title={liked ? "Unlike" : "Like"} onClick={(e) => { stop(e); handlers.like(sound); }}>
              {liked ? "♥" : "♡"}
            </button>
            <button type="button" className="row-button" data-role="row-menu" title="More" aria-label="More" aria-haspopup="menu" onClick={(e) => { stop(e); handlers.menu(sound, e.currentTarget); }}>
              ⋮
            </button>
          </>
        )}
      </span>
    </div>
  );
}

export default memo(SoundRow);
