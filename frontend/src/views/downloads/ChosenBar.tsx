import { syncLabel } from "../../browse/bulkJobs";
import { useServices, useViewState } from "../ViewContext";
import { useDownloads } from "./DownloadsContext";
import "./downloads.css";

export interface ChosenBarProps {
  count: number;
  onDownload(): void;
  onSync(): void;
  onClear(): void;
}

export function ChosenBarView({ count, onDownload, onSync, onClear }: ChosenBarProps) {
  return (
    <div className="chosen-bar" data-role="chosen-bar" role="toolbar" aria-label="Chosen sounds">
      <span className="chosen-count">
        {count} {count === 1 ? "sound" : "sounds"} chosen
      </span>
      <button type="button" className="chosen-button chosen-main" data-role="chosen-download" onClick={onDownload}>
        Download
      </button>
      <button type="button" className="chosen-button" data-role="sync-all" onClick={onSync}>
        {syncLabel}
      </button>
      <button type="button" className="chosen-button chosen-quiet" data-role="chosen-clear" onClick={onClear}>
        Clear
      </button>
    </div>
  );
}

// Shown above the list while rows are chosen.
export default function ChosenBar() {
  const { store } = useServices();
  const { chosen } = useViewState();
  const downloads = useDownloads();
  if (chosen.length === 0) return null;
  return (
    <ChosenBarView
      count={chosen.length}
      onDownload={() => downloads?.downloadChosen()}
      onSync={() => downloads?.syncAll()}
      onClear={() => store.dispatch({ type: "choose", ids: [] })}
    />
  );
}
