// The sound list: a plain list of names for now; the virtualised rows replace it.
import { useServices } from "../ViewContext";
import type { SoundListProps } from "./soundListTypes";

export default function SoundList({ sounds, loading, emptyText, error, onRetry }: SoundListProps) {
  const { actions } = useServices();
  if (error) {
    return (
      <p className="list-message">
        {error} {onRetry && <button onClick={onRetry}>Try again</button>}
      </p>
    );
  }
  if (sounds.length === 0) return <p className="list-message muted">{loading ? "" : emptyText}</p>;
  return (
    <ul data-role="sound-list">
      {sounds.map((s) => (
        <li key={s.id} data-role="sound-row" data-sound-id={s.id} onClick={() => actions.togglePlay(s, sounds)}>
          {s.name}
        </li>
      ))}
    </ul>
  );
}
