import type { Pack } from "../../types";
import PackCover from "../packs/PackCover";
import type { DemoState } from "./demoPlayer";
import { firstGenre, packBadges, packLine, soundCounts } from "./packHeader";

export interface PackHeaderProps {
  pack: Pack;
  now: number;
  demo: DemoState;
  packFollowed: boolean;
  genreFollowed: boolean;
  onDemo(): void;
  onMidi(): void;
  onFollow(): void;
  onGenreFollow(): void;
  onReport(): void;
}

export default function PackHeader(props: PackHeaderProps) {
  const { pack, demo } = props;
  const genre = firstGenre(pack);
  return (
    <header className="pack-head">
      <PackCover pack={pack} className="pack-head-cover" />
      <div className="pack-head-text">
        <p className="pack-line">{packLine(pack)}</p>
        <h1 className="pack-title">{pack.name}</h1>
        <p className="pack-counts">
          <span>{soundCounts(pack)}</span>
          {packBadges(pack, props.now).map((badge) => (
            <span key={badge} className="pack-badge" data-badge={badge}>{badge}</span>
          ))}
        </p>
        {pack.description !== "" && <p className="pack-description">{pack.description}</p>}
        <div className="pack-buttons">
          <button type="button" className="primary small" data-role="pack-demo" data-state={demo} onClick={props.onDemo} aria-busy={demo === "loading"}>
            {demo === "idle" ? "▶ Play demo" : "■ Stop demo"}
          </button>
          {pack.midiCount > 0 && (
            <button type="button" className="secondary small" data-role="pack-midi" onClick={props.onMidi}>{`${pack.midiCount} MIDI`}</button>
          )}
          <button type="button" className="secondary small" data-role="pack-follow" aria-pressed={props.packFollowed} onClick={props.onFollow}>
            {props.packFollowed ? "★ Following" : "☆ Follow pack"}
          </button>
          {genre !== "" && (
            <button type="button" className="secondary small" data-role="genre-follow" aria-pressed={props.genreFollowed} onClick={props.onGenreFollow}>
              {props.genreFollowed ? `★ ${genre}` : `☆ ${genre}`}
            </button>
          )}
          <button type="button" className="link-button" data-role="pack-report" onClick={props.onReport}>Report</button>
        </div>
      </div>
    </header>
  );
}
